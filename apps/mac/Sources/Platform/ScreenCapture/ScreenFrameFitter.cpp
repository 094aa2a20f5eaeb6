#include "Platform/ScreenCapture/ScreenFrameFitter.hpp"

#include "Platform/Media/PixelBufferPool.hpp"
#include "Platform/VirtualCamera/PixelImage.hpp"

#include <algorithm>
#include <cstring>

namespace ostrel {

namespace {

// One row copied with its alpha made opaque, eight pixels at a time so the compiler can use
// vector registers for them (a frame is copied this way at the screen's rate).
void copyOpaqueRow(const std::uint8_t* from, std::uint8_t* to, int pixels)
{
    constexpr std::uint32_t opaque = 0xFF000000u; // the fourth byte, little-endian
    int index = 0;
    for (; index + 8 <= pixels; index += 8) {
        std::uint32_t block[8];
        std::memcpy(block, from + static_cast<std::size_t>(index) * 4, sizeof block);
        for (std::uint32_t& pixel : block)
            pixel |= opaque;
        std::memcpy(to + static_cast<std::size_t>(index) * 4, block, sizeof block);
    }
    for (; index < pixels; ++index) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, from + static_cast<std::size_t>(index) * 4, 4);
        pixel |= opaque;
        std::memcpy(to + static_cast<std::size_t>(index) * 4, &pixel, 4);
    }
}

} // namespace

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
    if (fittedWidth == pictureWidth && fittedHeight == pictureHeight) {
        for (int row = 0; row < fittedHeight; ++row) {
            const std::uint8_t* from = picture + static_cast<std::size_t>(row) * pictureBytesPerRow;
            if (alpha == Alpha::undefined)
                copyOpaqueRow(from, target + row * stride, fittedWidth);
            else
                std::memcpy(target + row * stride, from, static_cast<std::size_t>(fittedWidth) * 4);
        }
        return buffer;
    }
    if (!PixelImage::scaleBGRA(picture, pictureWidth, pictureHeight, pictureBytesPerRow, target, fittedWidth,
            fittedHeight, stride))
        return nullptr;
    if (alpha == Alpha::undefined)
        for (int row = 0; row < fittedHeight; ++row)
            copyOpaqueRow(target + row * stride, target + row * stride, fittedWidth);
    return buffer;
}

} // namespace ostrel
