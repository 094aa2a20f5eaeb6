/*
 * Chains, applies and undoes the 2 × 3 picture transforms and finds the time at which a
 * composition's program ends.
 */
#include "Platform/Media/MediaComposition.hpp"

#include <cmath>

namespace ostrel {

MediaTransform MediaTransform::then(const MediaTransform& next) const
{
    // Order matters: scale(2, 2).then(translation(10, 0)) takes x = 5 to 20, while the two swapped
    // take it to 30.
    return {a * next.a + b * next.c, a * next.b + b * next.d, c * next.a + d * next.c, c * next.b + d * next.d,
        tx * next.a + ty * next.c + next.tx, tx * next.b + ty * next.d + next.ty};
}

std::pair<double, double> MediaTransform::applied(double x, double y) const
{
    return {a * x + c * y + tx, b * x + d * y + ty};
}

bool MediaTransform::invertible() const
{
    const double determinant = a * d - b * c;
    return std::isfinite(determinant) && std::fabs(determinant) > 1e-12;
}

// Requires invertible(): a zero determinant would fill the result with infinities and NaN.
MediaTransform MediaTransform::inverted() const
{
    const double determinant = a * d - b * c;
    const double ia = d / determinant;
    const double ib = -b / determinant;
    const double ic = -c / determinant;
    const double id = a / determinant;
    // The offset goes back through the inverse as well: scale 2 with tx 10 gives ia 0.5 and tx −5.
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

bool MediaTimeRange::isValid() const
{
    return start.isNumeric() && duration.isNumeric() && duration.seconds() >= 0;
}

MediaTime MediaComposition::duration() const
{
    // A padEnd that is not numeric counts as none, so an infinite one cannot stretch the program.
    MediaTime end = padEnd.isNumeric() && padEnd > MediaTime::zero() ? padEnd : MediaTime::zero();
    for (const auto& track : tracks) {
        for (const auto& segment : track.segments) {
            if (segment.programEnd() > end)
                end = segment.programEnd();
        }
    }
    return end;
}

} // namespace ostrel
