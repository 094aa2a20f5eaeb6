/*
 * Translates shape names to the enum and back, and decides pixel by pixel which part of a bubble's
 * box is picture and which is outline. covers() holds the geometry: onBorder() asks it about
 * pixels further along the row and column, and coveredColumns() searches it for the two ends of a
 * row, so a change there reaches both. Only the circle and the rounded square are masked; the
 * other shapes fill their box.
 */
#include "Takes/BubbleShape.hpp"

#include "Support/Text.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace ostrel {

std::optional<BubbleShape> BubbleShape::parse(std::string_view text)
{
    const std::string name = lowercased(trimmed(text));
    if (name == "widescreen" || name == "wide" || name == "16:9")
        return widescreen;
    if (name == "square" || name == "1:1")
        return square;
    if (name == "rounded-square" || name == "rounded_square" || name == "rounded square" || name == "round"
        || name == "rounded")
        return roundedSquare;
    if (name == "portrait" || name == "9:16")
        return portrait;
    if (name == "circle")
        return circle;
    if (name == "cutout")
        return cutout;
    return std::nullopt;
}

std::optional<BubbleShape> BubbleShape::fromRawValue(std::string_view text)
{
    // Comparing through rawValue() keeps the stored names in one place, so a name changed there is
    // read back without a second table.
    for (const Case shape : allCases) {
        if (BubbleShape(shape).rawValue() == text)
            return shape;
    }
    return std::nullopt;
}

std::string_view BubbleShape::rawValue() const
{
    switch (m_case) {
    case widescreen: return "widescreen";
    case square: return "square";
    case roundedSquare: return "rounded-square";
    case portrait: return "portrait";
    case circle: return "circle";
    case cutout: return "cutout";
    }
    return "widescreen";
}

std::string_view BubbleShape::label() const
{
    switch (m_case) {
    case widescreen: return "Widescreen";
    case square: return squareLabel;
    case roundedSquare: return roundLabel;
    case portrait: return "Portrait";
    case circle: return circleLabel;
    case cutout: return cutoutLabel;
    }
    return "Widescreen";
}

bool BubbleShape::occupiesSquare() const
{
    switch (m_case) {
    case square:
    case roundedSquare:
    case circle:
    case cutout:
        return true;
    case widescreen:
    case portrait:
        return false;
    }
    return false;
}

// Cutout is not in this group although its box is a square: as far as the mask goes it is a full
// box.
static bool isRound(BubbleShape shape)
{
    return shape == BubbleShape::circle || shape == BubbleShape::roundedSquare;
}

// A box side below 2 counts as 1, so a degenerate box still has a centre to test against.
static double measure(std::int64_t side)
{
    return side < 2 ? 1.0 : static_cast<double>(side);
}

static double cornerRadius(double fraction, double shorter)
{
    // With a shorter side of 200, a fraction of 0.22 gives 44 pixels, 0.8 is capped to 100, and
    // 0.001 is raised from 0.2 to 1. Zero or less gives square corners.
    if (!std::isfinite(fraction))
        return std::max(BubbleShape::roundRadius * shorter, 1.0);
    if (fraction <= 0)
        return 0;
    return std::max(std::min(fraction, 0.5) * shorter, 1.0);
}

bool BubbleShape::covers(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
    BubbleShape shape, double radius)
{
    if (!isRound(shape))
        return true;
    const double w = measure(width);
    const double h = measure(height);
    const double px = static_cast<double>(x) + 0.5;
    const double py = static_cast<double>(y) + 0.5;
    if (shape == circle) {
        // Each axis is scaled by its own side, so a box that is not square gets an ellipse. In a
        // 100 × 100 box, pixel (50, 0) gives about 0.245 and is covered, while pixel (0, 0) gives
        // about 0.49 and is not.
        const double nx = px / w - 0.5;
        const double ny = py / h - 0.5;
        return nx * nx + ny * ny <= 0.25;
    }
    const double dx = std::abs(px - w / 2);
    const double dy = std::abs(py - h / 2);
    // Needed before the test of u and v below, where one small distance is enough: a pixel far
    // above the box but near its middle column would otherwise count as covered.
    if (dx > w / 2 || dy > h / 2)
        return false;
    const double r = cornerRadius(radius, std::min(w, h));
    // The point (u, v) is the centre of the corner arc, with all four corners folded onto one by
    // the absolute distances. For 100 × 100 and 0.22, r is 22 and u and v are 28; pixel (0, 0)
    // lies 21.5 past both, and 924.5 is above 484, so it is outside.
    const double u = std::max(w / 2 - r, 0.0);
    const double v = std::max(h / 2 - r, 0.0);
    if (dx <= u || dy <= v)
        return true;
    return (dx - u) * (dx - u) + (dy - v) * (dy - v) <= r * r;
}

bool BubbleShape::onBorder(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
    BubbleShape shape, double radius, std::int64_t inset)
{
    const bool round = isRound(shape);
    if (round && !covers(x, y, width, height, shape, radius))
        return false;
    const std::int64_t t = inset > 0 ? inset : 1;
    // With a width of 100 and a band of 2, this takes columns 0, 1, 98 and 99. It also keeps the
    // four shifted pixels tested below inside the box.
    if (x < t || y < t || x + t >= width || y + t >= height)
        return true;
    if (!round)
        return false;
    return !covers(x - t, y, width, height, shape, radius) || !covers(x + t, y, width, height, shape, radius)
        || !covers(x, y - t, width, height, shape, radius) || !covers(x, y + t, width, height, shape, radius);
}

std::optional<std::pair<std::int64_t, std::int64_t>> BubbleShape::coveredColumns(std::int64_t y,
    std::int64_t width, std::int64_t height, BubbleShape shape, double radius)
{
    if (width < 1)
        return std::nullopt;
    if (!isRound(shape))
        return std::pair<std::int64_t, std::int64_t> {0, width - 1};
    const auto covered = [&](std::int64_t x) { return covers(x, y, width, height, shape, radius); };
    // The two middles are the same column for an odd width (2 and 2 for 5) and neighbours for an
    // even one (2 and 3 for 6).
    const std::int64_t c1 = (width - 1) / 2;
    const std::int64_t c2 = width / 2;
    const bool middleLeft = covered(c1);
    const bool middleRight = covered(c2);
    if (!middleLeft && !middleRight)
        return std::nullopt;

    // The covered run holds the middle; halve towards each end for its first and last column.
    std::int64_t left = c2;
    if (middleLeft) {
        std::int64_t lo = 0;
        std::int64_t hi = c1;
        while (lo < hi) {
            // Rounds down, because hi moves to mid itself. The halving relies on coverage changing
            // only once between the edge and the middle; a shape with holes in a row would need
            // another search.
            const std::int64_t mid = lo + (hi - lo) / 2;
            if (covered(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        left = lo;
    }
    // Rounding can make the two middle columns of an even row disagree; the run then ends at c1.
    std::int64_t right = c1;
    if (middleRight) {
        std::int64_t lo = c2;
        std::int64_t hi = width - 1;
        while (lo < hi) {
            // Rounds up, because lo moves to mid itself: with lo 4 and hi 5, rounding down would
            // give 4 again and the loop would not end.
            const std::int64_t mid = lo + (hi - lo + 1) / 2;
            if (covered(mid))
                lo = mid;
            else
                hi = mid - 1;
        }
        right = lo;
    }
    return std::pair<std::int64_t, std::int64_t> {left, right};
}

} // namespace ostrel
