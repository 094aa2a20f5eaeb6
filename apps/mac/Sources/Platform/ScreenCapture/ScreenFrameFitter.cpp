#include "Platform/ScreenCapture/ScreenFrameFitter.hpp"

#include "Platform/Media/PixelBufferPool.hpp"
#include "Platform/VirtualCamera/PixelImage.hpp"

#include <algorithm>
#include <cstring>

namespace ostrel {

PixelBufferRef ScreenFrameFitter::fit(const std::uint8_t* picture, int pictureWidth, int pictureHeight,
    std::size_t pictureBytesPerRow, const ScreenCaptureConfiguration& configuration, Alpha alpha, int kept)
{
    const int width = std::max(configuration.width, 1);
    const int height = std::max(configuration.height, 1);
    if (!m_pool || m_poolWidth != width || m_poolHeight != height) {
        m_pool = PixelBufferPool::create(pixelFormatBGRA, width, height, /*shareable=*/false);
        m_poolWidth = width;
        m_poolHeight = height;
    }
    if (!m_pool)
        throw ScreenCaptureError("The configured frame size is not supported.");
    PixelBufferRef buffer = m_pool->makeBuffer(std::max(configuration.queueDepth, 1) + std::max(kept, 0));
    if (!buffer)
        return nullptr;
    int fittedWidth = width;
    int fittedHeight = height;
    if (configuration.preservesAspectRatio) {
        // The source's aspect inside the frame, centred; the rest stays black.
        const long long across = static_cast<long long>(pictureWidth) * height;
        const long long down = static_cast<long long>(pictureHeight) * width;
        if (across > down)
            fittedHeight = std::max(1, static_cast<int>(down / pictureWidth));
        else if (across < down)
            fittedWidth = std::max(1, static_cast<int>(across / pictureHeight));
    }
    const std::size_t stride = buffer->bytesPerRow(0);
    if (fittedWidth != width || fittedHeight != height)
        static_cast<void>(PixelImage::fillBGRA(buffer->plane(0), width, height, stride, {0, 0, 0, 0xFF}));
    std::uint8_t* target = buffer->plane(0) + static_cast<std::size_t>((height - fittedHeight) / 2) * stride
        + static_cast<std::size_t>((width - fittedWidth) / 2) * 4;
    // A picture whose fourth bytes are undefined leaves them so, and the frame says it: its
    // reader makes it opaque in the copy it takes anyway, so no pass of its own is spent on it here.
    buffer->setAlphaUndefined(alpha == Alpha::undefined);
    if (fittedWidth == pictureWidth && fittedHeight == pictureHeight) {
        for (int row = 0; row < fittedHeight; ++row)
            std::memcpy(target + row * stride, picture + static_cast<std::size_t>(row) * pictureBytesPerRow,
                static_cast<std::size_t>(fittedWidth) * 4);
        return buffer;
    }
    if (!PixelImage::scaleBGRA(picture, pictureWidth, pictureHeight, pictureBytesPerRow, target, fittedWidth,
            fittedHeight, stride))
        return nullptr;
    return buffer;
}

} // namespace ostrel
