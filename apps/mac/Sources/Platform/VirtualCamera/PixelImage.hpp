// The vector routines the camera frames need on BGRA memory: a solid fill and a high-quality
// scale into a rectangle of a larger picture. Both work in place on the caller's memory and are
// single-threaded; any thread may call them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrel::PixelImage {

// Fills `height` rows of `width` BGRA pixels with `pixel` (its bytes in memory order). False when
// the sizes are refused.
[[nodiscard]] bool fillBGRA(std::uint8_t* destination, int width, int height, std::size_t bytesPerRow, std::array<std::uint8_t, 4> pixel);

// Scales a BGRA picture of `width` by `height` into `destinationWidth` by `destinationHeight`
// pixels at `destination` (box-filtered). False when the sizes are refused.
[[nodiscard]] bool scaleBGRA(const std::uint8_t* source, int width, int height, std::size_t sourceBytesPerRow,
    std::uint8_t* destination, int destinationWidth, int destinationHeight, std::size_t destinationBytesPerRow);

} // namespace ostrel::PixelImage
