// Still images decoded from their bytes: PNG (libpng), JPEG (libjpeg-turbo, with its EXIF
// orientation read by libexif), TIFF (libtiff) and HEIC/HEIF (libheif). The type comes from the
// bytes, never from a file name. Pictures come back as straight-alpha BGRA with the orientation
// applied; JPEG files are decoded at the smallest of libjpeg's reduced scales that still reaches
// `minimumEdge` on the longer side, so a large photo is never expanded in full to make a small
// picture.
//
// Pure functions over the bytes: nothing throws (none for bytes that do not decode); any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ostrel::ImageDecoder {

enum class ImageType { png, jpeg, tiff, heic, heif };

// "public.png", "public.jpeg", "public.tiff", "public.heic", "public.heif".
[[nodiscard]] std::string_view typeName(ImageType type);
// The type named by the first bytes; none for anything else.
[[nodiscard]] std::optional<ImageType> detect(std::span<const std::uint8_t> bytes);

struct Image {
    ImageType type = ImageType::png;
    std::int64_t width = 0; // after the orientation
    std::int64_t height = 0;
    std::vector<std::uint8_t> bgra; // straight alpha, width × height × 4
};

// The picture's size after its orientation, without decoding the pixels where the format allows.
struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
};
[[nodiscard]] std::optional<Size> size(std::span<const std::uint8_t> bytes);

// The decoded picture; minimumEdge 0 decodes at full size.
[[nodiscard]] std::optional<Image> decode(std::span<const std::uint8_t> bytes, std::int64_t minimumEdge = 0);

} // namespace ostrel::ImageDecoder
