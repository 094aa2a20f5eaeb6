// Lays a captured BGRA picture into a frame of the configured size: copied as it is when the sizes
// agree, otherwise scaled, keeping the picture's aspect centred on black when asked. The frames
// come from a pool sized to the configuration. Belongs to one thread.
#pragma once

#include "Platform/ScreenCapture/ScreenCapture.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ostrel {

class PixelBufferPool;

class ScreenFrameFitter {
public:
    // Whether the picture's fourth byte is its alpha or undefined (then so is the frame's, and the
    // frame says so: PixelBuffer::alphaUndefined()).
    enum class Alpha { kept, undefined };

    // Null when the outputs still hold `queueDepth` frames (and the caller `kept` more of its own)
    // or the picture cannot be scaled; throws ScreenCaptureError when the configured size is not
    // supported.
    [[nodiscard]] PixelBufferRef fit(const std::uint8_t* picture, int width, int height, std::size_t bytesPerRow,
        const ScreenCaptureConfiguration& configuration, Alpha alpha = Alpha::kept, int kept = 0);

private:
    std::shared_ptr<PixelBufferPool> m_pool;
    int m_poolWidth = 0;
    int m_poolHeight = 0;
};

} // namespace ostrel
