/*
 * Resamples by stepping through the input at from / to samples per output and blending the two
 * neighbours.
 */
#include "Audio/AudioResampler.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

static bool isUsableRate(double rate)
{
    return std::isfinite(rate) && rate > 0;
}

std::vector<float> AudioResampler::convert(
    const std::vector<float>& samples, double from, double to, std::optional<std::size_t> count)
{
    if (!isUsableRate(from) || !isUsableRate(to) || samples.empty())
        return {};
    const double expected = std::floor(double(samples.size()) * to / from);
    // The bound of 2 to the 63rd keeps the cast below defined; it applies even when count is
    // given.
    if (!std::isfinite(expected) || !(expected < 0x1p63))
        return {};
    const std::size_t length = count ? *count : std::size_t(expected);
    if (length == 0)
        return {};
    if (std::abs(from - to) < 1 && length == samples.size())
        return samples;
    const std::size_t last = samples.size() - 1;
    const double step = from / to;
    std::vector<float> result(length);
    for (std::size_t i = 0; i < length; ++i) {
        // Four samples from 24 to 48 kHz give eight outputs at a step of 0.5; the last position,
        // 3.5, is held at 3.
        const double position = std::min(step * double(i), double(last));
        const std::size_t i0 = std::min(std::size_t(position), last);
        const std::size_t i1 = std::min(i0 + 1, last);
        const auto fraction = float(position - double(i0));
        result[i] = samples[i0] + (samples[i1] - samples[i0]) * fraction;
    }
    return result;
}

} // namespace ostrel
