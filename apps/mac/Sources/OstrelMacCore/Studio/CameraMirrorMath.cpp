/*
 * Mirrors a picture of four-byte pixels row by row into a new buffer.
 */
#include "Studio/CameraMirrorMath.hpp"

#include <cstring>

namespace ostrel {

std::optional<std::vector<std::uint8_t>> CameraMirrorMath::flip(const std::vector<std::uint8_t>& bgra,
    std::int64_t width, std::int64_t height)
{
    // Sides below 1 are ruled out before the division, which in turn keeps width * height * 4 from
    // overflowing.
    if (width < 1 || height < 1 || width > INT64_MAX / 4 / height
        || bgra.size() != static_cast<std::uint64_t>(width * height * 4))
        return std::nullopt;
    std::vector<std::uint8_t> flipped(bgra.size());
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* source = bgra.data() + y * width * 4;
        std::uint8_t* target = flipped.data() + y * width * 4;
        // Whole pixels move, so their byte order stays; at width 3, pixel 0 lands at 2 and pixel 1
        // stays.
        for (std::int64_t x = 0; x < width; ++x)
            std::memcpy(target + (width - 1 - x) * 4, source + x * 4, 4);
    }
    return flipped;
}

} // namespace ostrel
