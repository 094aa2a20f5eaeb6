/*
 * Turns a bubble shape into the rows an inspector shows and turns numbers into their texts.
 * `lookSliders` asks `BubbleShapeLook` which controls a shape has and adds the range and step of
 * each; a row's field then serves as the key for `value`, which reads the paint, and `valueText`,
 * which formats the number.
 */
#include "App/BubbleControlRows.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

using BubbleShapeLook::Field;

std::optional<int> BubbleControlRows::barSelection(BubbleShape shape)
{
    const auto* found = std::find(barShapes.begin(), barShapes.end(), shape);
    if (found == barShapes.end())
        return std::nullopt;
    // The distance from the start is the segment index, so the order of `barShapes` matters:
    // square gives 2.
    return static_cast<int>(found - barShapes.begin());
}

std::vector<BubbleControlRows::Slider> BubbleControlRows::lookSliders(BubbleShape shape)
{
    const Slider crop {BubbleShapeLook::cropLabel, Field::crop, 0.5, 2.5, 0.05};
    const Slider scale {BubbleShapeLook::scaleLabel, Field::scale, 0.5, 3.0, 0.05};
    std::vector<Slider> rows;
    if (BubbleShapeLook::showsCutout(shape)) {
        rows = {{BubbleShapeLook::featherLabel, Field::feather, 0, 64, 1},
            {BubbleShapeLook::opacityLabel, Field::featherOpacity, 0, 1, 0.05},
            {BubbleShapeLook::edgeLabel, Field::edge, 0, 1, 0.05},
            {BubbleShapeLook::thresholdLabel, Field::threshold, 0, 1, 0.05}, scale};
        // A cutout returns here with exactly these five rows, so the crop, pan and corner checks
        // below never add to them.
        return rows;
    }
    if (BubbleShapeLook::showsCrop(shape)) {
        rows.push_back(crop);
        rows.push_back(scale);
    }
    if (BubbleShapeLook::showsPan(shape)) {
        rows.push_back({BubbleShapeLook::panXLabel, Field::panX, -1, 1, 0.05});
        rows.push_back({BubbleShapeLook::panYLabel, Field::panY, -1, 1, 0.05});
    }
    if (BubbleShapeLook::showsCorners(shape))
        rows.push_back({BubbleShapeLook::cornersLabel, Field::radius, 0, 0.5, 0.01});
    // The checks above are independent and append in display order; a shape that passes none of
    // them gets an empty list.
    return rows;
}

double BubbleControlRows::value(const BubbleShapeLook::Paint& paint, Field field)
{
    switch (field) {
    case Field::crop: return paint.crop;
    case Field::scale: return paint.scale;
    case Field::panX: return paint.panX;
    case Field::panY: return paint.panY;
    case Field::radius: return paint.radius;
    case Field::feather: return paint.feather;
    case Field::featherOpacity: return paint.featherOpacity;
    case Field::edge: return paint.edge;
    case Field::threshold: return paint.threshold;
    // The switch becomes 1 or 0 so that every field reads as a number; `lookSliders` makes no row
    // for it.
    case Field::shadow: return paint.shadow ? 1 : 0;
    }
    return 0;
}

std::string BubbleControlRows::valueText(Field field, double value)
{
    // The decimals follow the slider steps: feather moves by whole pixels and shows none, while
    // steps of 0.05 and 0.01 need two. A crop of 1.25 reads "1.25×" and a feather of 12 reads "12
    // px".
    switch (field) {
    case Field::crop:
    case Field::scale: return fmt::format("{:.2f}\u00D7", value);
    case Field::feather: return fmt::format("{:.0f} px", value);
    default: return fmt::format("{:.2f}", value);
    }
}

std::string BubbleControlRows::positionText(BubbleLayouts::Point point)
{
    // Rounded to one decimal for display only, so 0.26 and 0.34 both read "0.3".
    return fmt::format("{:.1f}, {:.1f}", point.x, point.y);
}

} // namespace ostrel
