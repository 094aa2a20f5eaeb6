/*
 * Builds format descriptions and samples that are checked before they are handed out, so a caller
 * of either make gets a consistent value or none.
 */
#include "Platform/VirtualCamera/MediaSample.hpp"

namespace ostrel {

std::optional<VideoFormatDescription> VideoFormatDescription::of(const PixelBufferRef& buffer)
{
    if (!buffer)
        return std::nullopt;
    return VideoFormatDescription{buffer->format(), buffer->width(), buffer->height()};
}

std::optional<VideoFormatDescription> VideoFormatDescription::make(PixelFormat format, int width, int height)
{
    if (!PixelLayout::of(format, width, height))
        return std::nullopt;
    return VideoFormatDescription{format, width, height};
}

std::optional<MediaSample> MediaSample::make(PixelBufferRef pixels, const VideoFormatDescription& description,
    MediaTime duration, MediaTime presentation, MediaTime decode)
{
    // Assembled first so that isValid can judge it; the three times are not checked, so an invalid
    // decode time is accepted.
    MediaSample sample{std::move(pixels), description, duration, presentation, decode};
    if (!sample.isValid())
        return std::nullopt;
    return sample;
}

bool MediaSample::isValid() const
{
    return pixels && VideoFormatDescription::of(pixels) == description;
}

} // namespace ostrel
