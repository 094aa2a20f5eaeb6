// One pool of camera pixel buffers of a single format and size, and the three kinds of frame that
// travel through the virtual camera: letterboxed program pictures, the waiting (idle) picture and
// timed samples. At most 6 buffers of one pool are alive at a time, so a reader that stops
// draining makes the producer skip frames instead of allocating without end.
//
// Every operation throws CameraFrameError with its sentence; a failed call leaves the object usable
// and gives back any buffer it took. The object holds no mutable state after creation; callers
// serialise their own calls.
#pragma once

#include "Platform/VirtualCamera/MediaSample.hpp"
#include "Platform/Media/PixelBuffer.hpp"

#include <cstdint>
#include <memory>
#include <span>

namespace ostrel {

class PixelBufferPool;

class CameraPixels {
public:
    static constexpr int allocationThreshold = 6;

    // Throws "The camera picture has an invalid size." (a side outside 1 to 16384) or "The camera
    // picture pool could not be created.". `shareable` buffers can be handed to another process.
    CameraPixels(PixelFormat format, bool shareable, std::int64_t width, std::int64_t height);

    [[nodiscard]] std::int64_t width() const { return m_width; }
    [[nodiscard]] std::int64_t height() const { return m_height; }

    // A recycled buffer (its pixels are whatever the last user left). Throws "The camera picture
    // queue is full." while 6 buffers of this pool are alive.
    [[nodiscard]] PixelBufferRef makeBuffer() const;

    // The tightly packed BGRA picture of `width` by `height` fitted into the pool's canvas, aspect
    // kept, centred on opaque black (an odd spare row or column goes to the bottom or right).
    // Throws "The camera picture has an invalid size." (before taking a buffer), "The camera picture
    // must use BGRA pixels." (a pool of another format), "The camera canvas could not be cleared.", "The
    // camera picture could not be resized.",
    // or the pool's failure.
    [[nodiscard]] PixelBufferRef letterbox(std::span<const std::uint8_t> bgra, std::int64_t width, std::int64_t height) const;

    // The waiting picture: near-black with "Ostrel" and the waiting message centred, drawn on a
    // 1920 by 1080 design scaled to the pool. Throws "The waiting picture could not be drawn." or
    // the pool's failure.
    [[nodiscard]] PixelBufferRef idleFrame() const;

    // A sample of one frame duration (1/30 s) presented at `time`, with no decode time. Throws
    // "The camera picture format could not be read." or "The camera sample could not be created.".
    [[nodiscard]] static MediaSample sampleBuffer(const PixelBufferRef& pixel, MediaTime time);

private:
    std::shared_ptr<PixelBufferPool> m_pool;
    std::int64_t m_width = 0;
    std::int64_t m_height = 0;
};

} // namespace ostrel
