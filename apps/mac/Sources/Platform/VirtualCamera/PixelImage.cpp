#include "Platform/VirtualCamera/PixelImage.hpp"

#include <cstring>

#include <libyuv/planar_functions.h>
#include <libyuv/scale_argb.h>

namespace ostrel {

bool PixelImage::fillBGRA(std::uint8_t* destination, int width, int height, std::size_t bytesPerRow,
    std::array<std::uint8_t, 4> pixel)
{
    std::uint32_t value = 0;
    std::memcpy(&value, pixel.data(), sizeof value);
    return libyuv::ARGBRect(destination, static_cast<int>(bytesPerRow), 0, 0, width, height, value) == 0;
}

void PixelImage::copyOpaqueBGRA(const std::uint8_t* from, std::size_t fromBytesPerRow, std::uint8_t* to,
    std::size_t toBytesPerRow, int width, int height)
{
    constexpr std::uint32_t opaque = 0xFF000000u; // the fourth byte, little-endian
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* source = from + static_cast<std::size_t>(row) * fromBytesPerRow;
        std::uint8_t* target = to + static_cast<std::size_t>(row) * toBytesPerRow;
        // Eight pixels at a time, so the compiler can use vector registers for them (a frame is
        // copied this way at the screen's rate).
        int index = 0;
        for (; index + 8 <= width; index += 8) {
            std::uint32_t block[8];
            std::memcpy(block, source + static_cast<std::size_t>(index) * 4, sizeof block);
            for (std::uint32_t& pixel : block)
                pixel |= opaque;
            std::memcpy(target + static_cast<std::size_t>(index) * 4, block, sizeof block);
        }
        for (; index < width; ++index) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, source + static_cast<std::size_t>(index) * 4, 4);
            pixel |= opaque;
            std::memcpy(target + static_cast<std::size_t>(index) * 4, &pixel, 4);
        }
    }
}

bool PixelImage::scaleBGRA(const std::uint8_t* source, int width, int height, std::size_t sourceBytesPerRow,
    std::uint8_t* destination, int destinationWidth, int destinationHeight, std::size_t destinationBytesPerRow)
{
    // libyuv's ARGB is B, G, R, A in memory, which is BGRA. The box filter averages every source
    // pixel when shrinking and interpolates when enlarging, at a fraction of a frame's time.
    return libyuv::ARGBScale(source, static_cast<int>(sourceBytesPerRow), width, height, destination,
               static_cast<int>(destinationBytesPerRow), destinationWidth, destinationHeight, libyuv::kFilterBox)
        == 0;
}

} // namespace ostrel
