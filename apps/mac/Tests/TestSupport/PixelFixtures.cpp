/*
 * Fills a new BGRA buffer row by row.
 */
#include "PixelFixtures.hpp"

#include <cstring>

namespace ostrel::testing {

PixelBufferRef greyPicture(int width, int height, std::uint8_t value)
{
    PixelBufferRef buffer = PixelBuffer::allocate(*PixelLayout::of(pixelFormatBGRA, width, height), false);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = buffer->plane(0) + buffer->bytesPerRow(0) * y;
        // This sets alpha to `value` too, hence the loop after it; rows are stepped by
        // bytesPerRow, which may exceed width * 4.
        std::memset(row, value, static_cast<std::size_t>(width) * 4);
        for (int x = 0; x < width; ++x)
            row[x * 4 + 3] = 255;
    }
    return buffer;
}

} // namespace ostrel::testing
