// The vector routines the camera and screen frames need on BGRA memory: a solid fill, a copy made
// opaque and a high-quality scale into a rectangle of a larger picture. All work in place on the caller's memory and are
// single-threaded; any thread may call them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrel::PixelImage {

// Fills `height` rows of `width` BGRA pixels with `pixel` (its bytes in memory order). False when
// the sizes are refused.
[[nodiscard]] bool fillBGRA(std::uint8_t* destination, int width, int height, std::size_t bytesPerRow, std::array<std::uint8_t, 4> pixel);

// Copies `height` rows of `width` BGRA pixels with every alpha made 255 (`from` may be `to`, the
// rows then made opaque where they lie).
void copyOpaqueBGRA(const std::uint8_t* from, std::size_t fromBytesPerRow, std::uint8_t* to, std::size_t toBytesPerRow,
    int width, int height);

// Scales a BGRA picture of `width` by `height` into `destinationWidth` by `destinationHeight`
// pixels at `destination` (box-filtered). False when the sizes are refused.
[[nodiscard]] bool scaleBGRA(const std::uint8_t* source, int width, int height, std::size_t sourceBytesPerRow,
    std::uint8_t* destination, int destinationWidth, int destinationHeight, std::size_t destinationBytesPerRow);

} // namespace ostrel::PixelImage
