/*
 * Converts bubble sizes between points, width fractions and pixels, replacing unusable input by a
 * default instead of failing. pixels() gives the size on a display, and spanPixels() builds on it,
 * fitting the result to the output frame and then applying the shape's scale.
 */
#include "Studio/BubbleMeasure.hpp"

#include "Studio/BubbleSize.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// Rounded halves away from zero, bounded to what 64 bits hold.
std::int64_t rounded(double value)
{
    // 9.0e18 lies just under the 64-bit limit of about 9.22e18; llround has no defined result
    // beyond that.
    return std::llround(std::clamp(value, -9.0e18, 9.0e18));
}

// Rounds down to even: 7 gives 6, while 1, 0 and negatives give 2.
std::int64_t evenAtLeastTwo(std::int64_t value)
{
    const std::int64_t atLeast = std::max(value, std::int64_t {2});
    return atLeast - atLeast % 2;
}

} // namespace

double BubbleMeasure::points(double fraction, const BubbleScreen& screen)
{
    const double f = std::isfinite(fraction) ? fraction : BubbleSize::standard;
    return f * static_cast<double>(screen.logicalWidth);
}

double BubbleMeasure::fraction(double points, const BubbleScreen& screen)
{
    const double width = static_cast<double>(screen.logicalWidth);
    const double p = std::isfinite(points) && points > 0 ? points : BubbleSize::standard * width;
    return p / width;
}

std::optional<double> BubbleMeasure::chosenPoints(double live, std::optional<double> stored, double fraction,
    const std::optional<BubbleScreen>& leaving)
{
    if (std::isfinite(live) && live > 0)
        return live;
    if (stored && std::isfinite(*stored) && *stored > 0)
        return stored;
    // A zero or negative fraction gives no size here, whereas a non-finite one counts as the
    // standard.
    if (leaving) {
        const double p = points(fraction, *leaving);
        if (p > 0)
            return p;
    }
    return std::nullopt;
}

std::int64_t BubbleMeasure::pixels(double points, const BubbleScreen& screen)
{
    const double p = std::isfinite(points) && points > 0
        ? points
        : BubbleSize::standard * static_cast<double>(screen.logicalWidth);
    return evenAtLeastTwo(rounded(p * static_cast<double>(screen.scale)));
}

std::int64_t BubbleMeasure::spanPixels(double points, std::int64_t scale, double shapeScale, std::int64_t frameWidth,
    std::int64_t /*frameHeight*/, std::int64_t sourcePixelWidth)
{
    std::int64_t n = pixels(points, BubbleScreen(1, 1, 1, std::max(scale, std::int64_t {1})));
    // 400 pixels on a 2880-pixel source become 266 in a 1920-pixel frame: 266.67 rounds to 267,
    // then down to even.
    if (sourcePixelWidth > 0 && frameWidth > 0 && sourcePixelWidth != frameWidth)
        n = evenAtLeastTwo(rounded(static_cast<double>(frameWidth) * static_cast<double>(n)
            / static_cast<double>(sourcePixelWidth)));
    const double s = std::isfinite(shapeScale) ? std::clamp(shapeScale, 0.5, 3.0) : 1.0;
    // n is already even here, so a scale of 1 needs no second rounding.
    if (std::abs(s - 1) <= 0.000001)
        return std::max(n, std::int64_t {2});
    return evenAtLeastTwo(rounded(s * static_cast<double>(n)));
}

} // namespace ostrel
