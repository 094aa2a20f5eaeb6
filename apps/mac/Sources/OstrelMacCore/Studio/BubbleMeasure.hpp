// Conversions of the bubble's size between screen points, a fraction of a screen's width and
// pixels. Pure; nothing fails; any thread. Sizes too large for 64-bit pixel counts are bounded.
#pragma once

#include "Studio/BubbleScreen.hpp"

#include <cstdint>
#include <optional>

namespace ostrel::BubbleMeasure {

// A non-finite fraction counts as 0.22.
[[nodiscard]] double points(double fraction, const BubbleScreen& screen);
// Points that are not positive and finite count as 0.22 of the screen's width.
[[nodiscard]] double fraction(double points, const BubbleScreen& screen);
// The live size when positive, else the stored one, else the fraction of the screen being left.
[[nodiscard]] std::optional<double> chosenPoints(double live, std::optional<double> stored, double fraction,
    const std::optional<BubbleScreen>& leaving);
// Whole pixels on the screen, at least 2 and even.
[[nodiscard]] std::int64_t pixels(double points, const BubbleScreen& screen);
// The bubble's width in the output frame's pixels, from its size in points on a source display of
// `sourcePixelWidth` pixels, scaled by the shape's scale (0.5 ... 3). frameHeight does not enter.
[[nodiscard]] std::int64_t spanPixels(double points, std::int64_t scale, double shapeScale, std::int64_t frameWidth,
    std::int64_t frameHeight, std::int64_t sourcePixelWidth);

} // namespace ostrel::BubbleMeasure
