// Linear-interpolation resampling of mono float samples, the one rule that brings microphone
// blocks to 48 kHz for the noise reducer, the live microphone pipe, the microphone test and the
// recorder. Stateless; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace ostrel::AudioResampler {

// `count` output samples (default floor(n × to / from)); the last input sample repeats when the
// output runs past the input's end. Empty for a rate that is not finite and positive, no samples,
// or a length of 0. Rates within 1 Hz of each other with an unchanged length give the input as is.
[[nodiscard]] std::vector<float> convert(
    const std::vector<float>& samples, double from, double to, std::optional<std::size_t> count = std::nullopt);

} // namespace ostrel::AudioResampler
