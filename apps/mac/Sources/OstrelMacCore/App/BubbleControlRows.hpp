// What the bubble controls of the inspectors offer: the shapes of the shape bar, the look sliders a
// shape shows with their ranges and value texts, and the position read-out. Pure; any thread.
#pragma once

#include "Studio/BubbleLayouts.hpp"
#include "Studio/BubbleShapeLook.hpp"
#include "Takes/BubbleShape.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::BubbleControlRows {

// Widescreen and portrait are never offered on the bar.
inline constexpr std::array<BubbleShape, 4> barShapes {BubbleShape::circle, BubbleShape::roundedSquare,
    BubbleShape::square, BubbleShape::cutout};
// The marked segment; none for a shape the bar does not offer.
[[nodiscard]] std::optional<int> barSelection(BubbleShape shape);

struct Slider {
    std::string_view title;
    BubbleShapeLook::Field field;
    double lower = 0;
    double upper = 1;
    double step = 0.05;
    bool operator==(const Slider&) const = default;
};

// Crop and Scale, Pan X and Pan Y, Corners, or the cutout's Feather, Opacity, Edge, Threshold
// and Scale, as the shape shows them; none for widescreen and portrait.
[[nodiscard]] std::vector<Slider> lookSliders(BubbleShape shape);
[[nodiscard]] double value(const BubbleShapeLook::Paint& paint, BubbleShapeLook::Field field);
// "1.00×", "12 px", "0.35".
[[nodiscard]] std::string valueText(BubbleShapeLook::Field field, double value);
// "1.0, 1.0".
[[nodiscard]] std::string positionText(BubbleLayouts::Point point);

} // namespace ostrel::BubbleControlRows
