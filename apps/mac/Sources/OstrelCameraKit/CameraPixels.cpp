#include "OstrelCameraKit/CameraPixels.hpp"

#include "OstrelCameraKit/CameraDefinition.hpp"
#include "OstrelCameraKit/CameraFrameError.hpp"
#include "Platform/Media/PixelBufferPool.hpp"
#include "Platform/VirtualCamera/PixelCanvas.hpp"
#include "Platform/VirtualCamera/PixelImage.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

static constexpr std::int64_t largestSide = 16384;

static bool isValidSide(std::int64_t side)
{
    return side >= 1 && side <= largestSide;
}

CameraPixels::CameraPixels(PixelFormat format, bool shareable, std::int64_t width, std::int64_t height)
{
    if (!isValidSide(width) || !isValidSide(height))
        throw CameraFrameError("The camera picture has an invalid size.");
    m_pool = PixelBufferPool::create(format, static_cast<int>(width), static_cast<int>(height), shareable);
    if (!m_pool)
        throw CameraFrameError("The camera picture pool could not be created.");
    m_width = width;
    m_height = height;
}

PixelBufferRef CameraPixels::makeBuffer() const
{
    PixelBufferRef buffer = m_pool->makeBuffer(allocationThreshold);
    if (!buffer)
        throw CameraFrameError("The camera picture queue is full.");
    return buffer;
}

PixelBufferRef CameraPixels::letterbox(std::span<const std::uint8_t> bgra, std::int64_t width, std::int64_t height) const
{
    if (!isValidSide(width) || !isValidSide(height)
        || bgra.size() != static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height))
        throw CameraFrameError("The camera picture has an invalid size.");
    PixelBufferRef buffer = makeBuffer();
    if (buffer->format() != pixelFormatBGRA)
        throw CameraFrameError("The camera picture must use BGRA pixels.");

    const std::size_t rowBytes = buffer->bytesPerRow(0);
    const double scale = std::min(static_cast<double>(m_height) / static_cast<double>(height),
        static_cast<double>(m_width) / static_cast<double>(width));
    const auto fittedWidth = std::max<std::int64_t>(1, std::min<std::int64_t>(m_width, std::llround(scale * width)));
    const auto fittedHeight = std::max<std::int64_t>(1, std::min<std::int64_t>(m_height, std::llround(scale * height)));
    const std::int64_t spareColumns = m_width - fittedWidth;
    const std::int64_t spareRows = m_height - fittedHeight;
    if ((fittedWidth != m_width || fittedHeight != m_height)
        && !PixelImage::fillBGRA(buffer->plane(0), static_cast<int>(m_width), static_cast<int>(m_height), rowBytes, {0, 0, 0, 255}))
        throw CameraFrameError("The camera canvas could not be cleared.");

    std::uint8_t* origin = buffer->plane(0) + static_cast<std::size_t>(spareRows / 2) * rowBytes
        + static_cast<std::size_t>(spareColumns / 2) * 4;
    if (!PixelImage::scaleBGRA(bgra.data(), static_cast<int>(width), static_cast<int>(height),
            static_cast<std::size_t>(width) * 4, origin, static_cast<int>(fittedWidth), static_cast<int>(fittedHeight), rowBytes))
        throw CameraFrameError("The camera picture could not be resized.");
    return buffer;
}

PixelBufferRef CameraPixels::idleFrame() const
{
    PixelBufferRef buffer = makeBuffer();
    constexpr double designWidth = 1920;
    constexpr double designHeight = 1080;
    auto canvas = PixelCanvas::over(*buffer, designWidth, designHeight);
    if (!canvas)
        throw CameraFrameError("The waiting picture could not be drawn.");
    canvas->fillRect(0, 0, designWidth, designHeight, 0.055);

    struct Line {
        std::string_view text;
        double fontSize;
        double baseline;
        double gray;
    };
    constexpr std::string_view fontFamily = "Helvetica Neue";
    for (const Line& line : {Line{"Ostrel", 76, 565, 0.96}, Line{CameraDefinition::idleMessage, 30, 485, 0.7}}) {
        const double lineWidth = canvas->lineWidth(line.text, fontFamily, line.fontSize);
        canvas->drawLine(line.text, fontFamily, line.fontSize, line.gray, (designWidth - lineWidth) * 0.5, line.baseline);
    }
    return buffer;
}

MediaSample CameraPixels::sampleBuffer(const PixelBufferRef& pixel, MediaTime time)
{
    auto description = VideoFormatDescription::of(pixel);
    if (!description)
        throw CameraFrameError("The camera picture format could not be read.");
    auto sample = MediaSample::make(pixel, *description, CameraDefinition::frameDuration, time, MediaTime::invalid());
    if (!sample)
        throw CameraFrameError("The camera sample could not be created.");
    return *sample;
}

} // namespace ostrel
