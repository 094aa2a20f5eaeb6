/*
 * Works out the pixel size of a capture, with no side below 2.
 */
#include "Capture/CapturePixels.hpp"

namespace ostrel {

namespace {

std::int64_t atLeastTwo(std::int64_t side)
{
    return side < 3 ? 2 : side;
}

} // namespace

OutputFrame CapturePixels::source(std::int64_t logicalWidth, std::int64_t logicalHeight, std::int64_t pixelWidth,
    std::int64_t pixelHeight)
{
    const std::int64_t width = atLeastTwo(logicalWidth);
    const std::int64_t height = atLeastTwo(logicalHeight);
    // Both sides must reach the logical size: for 1440 x 900, pixels of 2880 x 1800 are used,
    // while 0 x 0 falls back to 1440 x 900.
    if (pixelWidth >= width && pixelHeight >= height)
        return {pixelWidth, pixelHeight};
    return {width, height};
}

OutputFrame CapturePixels::scaled(std::int64_t width, std::int64_t height, std::int64_t scale)
{
    // A scale of 0 or less counts as 1.
    const std::int64_t factor = scale < 2 ? 1 : scale;
    return {atLeastTwo(width) * factor, atLeastTwo(height) * factor};
}

} // namespace ostrel
