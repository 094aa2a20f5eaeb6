/*
 * Picks the corner with the smallest squared distance and returns its successor; the strict
 * comparisons send left-right ties to the right side, and ties there to the bottom.
 */
#include "Studio/BubbleSnap.hpp"

#include <cmath>

namespace ostrel {

BubbleLayouts::Point BubbleSnap::next(BubbleLayouts::Point point)
{
    const double x = std::isfinite(point.x) ? point.x : 1.0;
    const double y = std::isfinite(point.y) ? point.y : 1.0;
    const auto distance = [&](BubbleLayouts::Point corner) {
        return (x - corner.x) * (x - corner.x) + (y - corner.y) * (y - corner.y);
    };
    const double tl = distance(topLeft);
    const double tr = distance(topRight);
    const double bl = distance(bottomLeft);
    const double br = distance(bottomRight);
    const double nearRight = tr < br ? tr : br;
    // Top left wins a tie on the left: (0, 0.5) is 0.25 from both corners, so the result is bottom
    // left.
    if (tl < nearRight)
        return bl < tl ? bottomRight : bottomLeft;
    if (bl < nearRight)
        return bottomRight;
    if (tr < br)
        return topLeft;
    return topRight;
}

} // namespace ostrel
