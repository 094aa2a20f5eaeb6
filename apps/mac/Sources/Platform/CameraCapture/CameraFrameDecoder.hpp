// Turns what a V4L2 camera hands over, YUYV (4:2:2, packed) or Motion-JPEG, into tightly laid out
// BGRA pixel buffers through libyuv, into pooled buffers; a JPEG libyuv cannot read goes through
// libavcodec and libswscale instead. One decoder per stream; not synchronised (the stream's thread
// owns it). Never throws.
#pragma once

#include "Platform/Media/PixelBuffer.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ostrel {

class CameraFrameDecoder {
public:
    // `fourcc` is a V4L2 pixel format; `bytesPerLine` the driver's row length for YUYV (0: 2 × width).
    CameraFrameDecoder(std::uint32_t fourcc, int width, int height, int bytesPerLine);
    ~CameraFrameDecoder();
    CameraFrameDecoder(const CameraFrameDecoder&) = delete;
    CameraFrameDecoder& operator=(const CameraFrameDecoder&) = delete;

    // Whether frames of that V4L2 pixel format can be decoded.
    [[nodiscard]] static bool reads(std::uint32_t fourcc);

    // The frame in 'BGRA' at the stream's size; null for a short, damaged or undecodable frame
    // (a JPEG whose picture is not the stream's size counts as damaged).
    [[nodiscard]] PixelBufferRef decode(const std::uint8_t* bytes, std::size_t size);

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace ostrel
