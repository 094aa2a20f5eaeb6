// Raw PCM bytes to the studio's one audio form: mono 32-bit floats, the first channel of the input,
// integers scaled by 2^(bits-1) so the most negative value gives exactly -1. What cannot be read
// (bits not a multiple of 8, floats other than 32-bit, integers wider than 32-bit) gives an empty
// list, never an error. Pure functions; any thread.
#pragma once

#include "Audio/PCMLayout.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ostrel::MicrophoneSamples {

// Only the first sample of each frame is read; a last frame cut short still yields its first
// sample when that sample is whole. A bytesPerFrame below one sample's width is taken as
// width × channels.
[[nodiscard]] std::vector<float> floats(std::span<const std::uint8_t> pcm, const PCMLayout& layout);
// Walks the bytes with a stride that is already known (a planar buffer: one sample's width).
[[nodiscard]] std::vector<float> floats(std::span<const std::uint8_t> pcm, const PCMLayout& layout, std::size_t stride);

} // namespace ostrel::MicrophoneSamples
