// The pixel size of a captured display or window from its size in points and its mode. On X11
// points are pixels, so the scale is 1, but the rules stay those of scaled displays. Pure.
#pragma once

#include "Studio/OutputFrame.hpp"

#include <cstdint>

namespace ostrel::CapturePixels {

// Logical sides below 3 count as 2; the mode's pixel size when it covers the logical size in
// both directions, else the logical size.
[[nodiscard]] OutputFrame source(std::int64_t logicalWidth, std::int64_t logicalHeight, std::int64_t pixelWidth,
    std::int64_t pixelHeight);

// Sides below 3 count as 2 and a scale below 2 as 1; both sides times the scale.
[[nodiscard]] OutputFrame scaled(std::int64_t width, std::int64_t height, std::int64_t scale);

} // namespace ostrel::CapturePixels
