// Tightly packed BGRA bytes (4 a pixel, rows top to bottom, no gap between rows) turned into the
// media layer's pixel buffers, whose rows are padded: the form in which the recorder and the
// per-source video files hand composed frames to an encoder. Stateless; any thread.
#pragma once

#include "Platform/Media/PixelBuffer.hpp"

#include <cstddef>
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

// The letterbox of the recorder and of the per-source files: a frame of frameWidth × frameHeight
// fitted into width × height by nearest neighbour (integer division), aspect kept, each fitted
// side truncated, at least 2, rounded down to even and at most the target's; placed at offsets
// rounded down to even on opaque black (bytes 0, 0, 0, 255). Written straight into a buffer (from
// `pool` as make() takes one), so the frame is read once; a frame of the target size is copied as
// make() copies it. None when a side is under 2 or the bytes are too few.
[[nodiscard]] PixelBufferRef letterboxed(std::span<const std::uint8_t> bgra, int frameWidth, int frameHeight,
    int width, int height, PixelBufferPool* pool);
// The same into `rows` (each `stride` bytes, at least width × 4); false, writing nothing, for the
// cases letterboxed() gives none.
bool letterboxInto(std::span<const std::uint8_t> bgra, int frameWidth, int frameHeight, std::uint8_t* rows,
    std::size_t stride, int width, int height);

// A pool of '420v' buffers of that size, the layout the encoders take as it is.
[[nodiscard]] std::shared_ptr<PixelBufferPool> videoPool(int width, int height);
// BGRA rows (`bytesPerRow` apart) of width × height converted in one pass into a '420v' buffer
// (from `pool` as make() takes one), with the encoders' own colour conversion: the encoder then
// takes the frame without converting it again. None when a side is under 2 or odd, or the bytes
// are too few.
[[nodiscard]] PixelBufferRef videoPlanes(const std::uint8_t* bgra, std::size_t bytesPerRow, std::size_t byteCount,
    int width, int height, PixelBufferPool* pool);

} // namespace BGRAPixelBuffer
} // namespace ostrel
