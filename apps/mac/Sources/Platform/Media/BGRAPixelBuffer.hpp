// Tightly packed BGRA bytes (4 a pixel, rows top to bottom, no gap between rows) turned into the
// media layer's pixel buffers, whose rows are padded: the form in which the recorder and the
// per-source video files hand composed frames to an encoder. Stateless; any thread.
#pragma once

#include "Platform/Media/PixelBuffer.hpp"

#include <cstdint>
#include <memory>
#include <span>

namespace ostrel {

class PixelBufferPool;

namespace BGRAPixelBuffer {

// How many buffers of one pool may be alive at once before make() falls back to a new buffer.
inline constexpr int poolAllocationThreshold = 96;

// A pool of BGRA buffers of that size; none when a side is outside 1 to 16384.
[[nodiscard]] std::shared_ptr<PixelBufferPool> pool(int width, int height);

// A buffer of width × height in BGRA holding a copy of the bytes, copied row by row into the
// buffer's longer rows. From `pool` when one is given and it hands out a buffer of that size (a
// pooled buffer of another size is dropped); otherwise a new buffer. None when a side is not
// positive, the bytes are fewer than width × height × 4, or no memory can be had.
[[nodiscard]] PixelBufferRef make(std::span<const std::uint8_t> bgra, int width, int height, PixelBufferPool* pool);

} // namespace BGRAPixelBuffer
} // namespace ostrel
