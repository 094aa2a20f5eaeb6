#include "Platform/VirtualCamera/PixelImage.hpp"

#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

namespace ostrel {

void PixelImage::fillBGRA(std::uint8_t* destination, int width, int height, std::size_t bytesPerRow,
    std::array<std::uint8_t, 4> pixel)
{
    for (int row = 0; row < height; ++row) {
        std::uint8_t* line = destination + static_cast<std::size_t>(row) * bytesPerRow;
        for (int column = 0; column < width; ++column)
            std::memcpy(line + static_cast<std::size_t>(column) * 4, pixel.data(), 4);
    }
}

bool PixelImage::scaleBGRA(const std::uint8_t* source, int width, int height, std::size_t sourceBytesPerRow,
    std::uint8_t* destination, int destinationWidth, int destinationHeight, std::size_t destinationBytesPerRow)
{
    // One scaler per thread, rebuilt only when the sizes change: the application letterboxes every
    // program frame at one size.
    thread_local SwsContext* context = nullptr;
    context = sws_getCachedContext(context, width, height, AV_PIX_FMT_BGRA, destinationWidth, destinationHeight,
        AV_PIX_FMT_BGRA, SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (!context)
        return false;
    const std::uint8_t* sourcePlanes[4] = {source, nullptr, nullptr, nullptr};
    const int sourceStrides[4] = {static_cast<int>(sourceBytesPerRow), 0, 0, 0};
    std::uint8_t* destinationPlanes[4] = {destination, nullptr, nullptr, nullptr};
    const int destinationStrides[4] = {static_cast<int>(destinationBytesPerRow), 0, 0, 0};
    return sws_scale(context, sourcePlanes, sourceStrides, 0, height, destinationPlanes, destinationStrides)
        == destinationHeight;
}

} // namespace ostrel
