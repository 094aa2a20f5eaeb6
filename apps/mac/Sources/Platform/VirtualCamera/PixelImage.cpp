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
