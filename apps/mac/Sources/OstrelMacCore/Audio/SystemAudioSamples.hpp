// A captured audio sample buffer, interleaved or planar, to mono 32-bit floats: the first channel,
// read from the buffer's audio buffer list when it has one, else from its contiguous data. Anything
// unreadable gives an empty list. Pure functions; any thread (they run on the capture queues).
#pragma once

#include "Audio/PCMLayout.hpp"
#include "Platform/Media/AudioSampleBuffer.hpp"

#include <optional>
#include <vector>

namespace ostrel::SystemAudioSamples {

[[nodiscard]] std::vector<float> floats(const AudioSampleBuffer& buffer);

// The layout of a stream description: channels raised to at least 1, the float and big-endian
// flags from their bits.
[[nodiscard]] PCMLayout layout(const AudioStreamDescription& description);

// The buffer-list path: none when the buffer has no list (the caller then reads the contiguous
// data). Only the first buffer is read; with a non-interleaved format or several buffers that
// buffer is one channel.
[[nodiscard]] std::optional<std::vector<float>> listedFloats(
    const std::vector<AudioDataBuffer>& list, const PCMLayout& layout, bool nonInterleaved);

} // namespace ostrel::SystemAudioSamples
