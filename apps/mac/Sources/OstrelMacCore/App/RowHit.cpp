/*
 * Works out a row's clickable box and tests points against it. The check that a whole row answers
 * clicks goes through the same two functions as a single hit test, so both follow one edge rule.
 */
#include "App/RowHit.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// Comparisons with NaN are false, but infinity would pass the sign test, hence the explicit finite
// check.
double extent(double value)
{
    return std::isfinite(value) && value >= 0 ? value : 0;
}

} // namespace

RowHit::Box RowHit::box(double rowWidth, double rowHeight)
{
    return Box{0, 0, extent(rowWidth), extent(rowHeight)};
}

bool RowHit::contains(const Box& box, double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y) || box.width <= 0 || box.height <= 0)
        return false;
    return box.x <= x && x < box.x + box.width && box.y <= y && y < box.y + box.height;
}

bool RowHit::covers(double rowWidth, double rowHeight, double labelWidth)
{
    if (!std::isfinite(rowWidth) || !std::isfinite(rowHeight) || rowWidth <= 1 || rowHeight <= 1
        || !std::isfinite(labelWidth) || labelWidth < 0 || rowWidth <= labelWidth)
        return false;
    // Both probes sit at mid-height. A 200 wide row with a 60 wide label is tried at x = 30 and x
    // = 130. The upper clamps keep the probes left of the right edge, which contains() counts as
    // outside.
    const double y = rowHeight / 2;
    const double labelX = std::min(std::max(labelWidth / 2, 0.0), rowWidth - 1);
    const double spaceX = std::min(labelWidth + (rowWidth - labelWidth) / 2, rowWidth - 0.5);
    const Box hit = box(rowWidth, rowHeight);
    return contains(hit, labelX, y) && contains(hit, spaceX, y);
}

} // namespace ostrel
