// A timed camera sample: a pixel buffer with the format description it was made from and its
// duration, presentation and decode times. Plain value; any thread.
#pragma once

#include "Platform/Media/MediaTime.hpp"
#include "Platform/Media/PixelBuffer.hpp"

#include <optional>

namespace ostrel {

struct VideoFormatDescription {
    PixelFormat format = 0;
    int width = 0;
    int height = 0;
    bool operator==(const VideoFormatDescription&) const = default;

    // The description of a buffer; none for a missing buffer.
    [[nodiscard]] static std::optional<VideoFormatDescription> of(const PixelBufferRef& buffer);
    // A description made from a format code and a size; none when that combination has no layout.
    [[nodiscard]] static std::optional<VideoFormatDescription> make(PixelFormat format, int width, int height);
};

struct MediaSample {
    PixelBufferRef pixels;
    VideoFormatDescription description;
    MediaTime duration;
    MediaTime presentation;
    MediaTime decode;

    // A ready sample; none when `description` does not describe `pixels`.
    [[nodiscard]] static std::optional<MediaSample> make(PixelBufferRef pixels, const VideoFormatDescription& description,
        MediaTime duration, MediaTime presentation, MediaTime decode);
    // A sample is valid when it holds a buffer that its description describes.
    [[nodiscard]] bool isValid() const;
};

} // namespace ostrel
