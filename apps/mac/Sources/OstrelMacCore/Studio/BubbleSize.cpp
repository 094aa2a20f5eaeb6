/*
 * Limits and formats the bubble's size, and turns a drag on its resize grip into a new size. The
 * grip helper picks the corner and the edge together; gripEdge, resizeGrip and resizes all draw on
 * it, so hit testing and drag direction agree when given the same geometry. resized takes that
 * edge along with the size and pointer position from the start of the drag.
 */
#include "Studio/BubbleSize.hpp"

#include "Studio/BubbleDrag.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

struct Grip {
    LayoutSlot square;
    BubbleSize::GripEdge edge;
};

// Only a cutout with known source and canvas sizes gets a grip on its picture; otherwise it sits
// in the slot's bottom right corner. A 200x200 slot at (100, 50) then has its grip at (284, 234).
std::optional<Grip> grip(const LayoutSlot& slot, BubbleShape shape, std::int64_t sourceWidth,
    std::int64_t sourceHeight, std::int64_t canvasWidth, std::int64_t canvasHeight)
{
    if (slot.width < 32 || slot.height < 32)
        return std::nullopt;
    if (shape != BubbleShape::cutout || sourceWidth <= 0 || sourceHeight <= 0 || canvasWidth <= 0
        || canvasHeight <= 0)
        return Grip {{slot.x + slot.width - 16, slot.y + slot.height - 16, 16, 16}, BubbleSize::GripEdge::right};

    // The picture's position is relative to the slot, hence the slot's origin is added below.
    const LayoutSlot inside = BubbleDrag::picture(slot.width, slot.height, sourceWidth, sourceHeight);
    const std::int64_t left = slot.x + inside.x;
    const std::int64_t top = slot.y + inside.y;
    // The last pixel inside the picture, not the one after it. The grip's position below therefore
    // starts from left + inside.width again.
    const std::int64_t right = left + inside.width - 1;
    const std::int64_t bottom = top + inside.height - 1;
    const double centreX = static_cast<double>(canvasWidth) / 2;
    const double centreY = static_cast<double>(canvasHeight) / 2;
    const auto distance = [&](std::int64_t x, std::int64_t y) {
        const double dx = static_cast<double>(x) - centreX;
        const double dy = static_cast<double>(y) - centreY;
        return dx * dx + dy * dy;
    };
    struct Corner {
        bool right;
        bool bottom;
        double distance;
    };
    const Corner corners[] = {{false, false, distance(left, top)}, {true, false, distance(right, top)},
        {false, true, distance(left, bottom)}, {true, true, distance(right, bottom)}};
    Corner nearest = corners[0];
    // Takes the corner nearest the canvas centre, so a cutout in the bottom right of the canvas is
    // gripped at its top left. The small margin makes near ties keep the earlier corner: top
    // before bottom, then left before right.
    for (const Corner& candidate : corners) {
        if (candidate.distance < nearest.distance - 0.000001)
            nearest = candidate;
    }
    // A picture under 16 pixels on a side shrinks the grip, which would otherwise stick out of it.
    const std::int64_t width = std::min(inside.width, std::int64_t {16});
    const std::int64_t height = std::min(inside.height, std::int64_t {16});
    const std::int64_t x = nearest.right ? left + inside.width - width : left;
    const std::int64_t y = nearest.bottom ? top + inside.height - height : top;
    return Grip {{x, y, width, height}, nearest.right ? BubbleSize::GripEdge::right : BubbleSize::GripEdge::left};
}

} // namespace

// Unlike clamp, this keeps legacyFraction exactly, without applying the limits to it, and also
// returns it for a size that is not finite.
double BubbleSize::placed(double size)
{
    if (!std::isfinite(size) || std::abs(size - legacyFraction) <= 0.0000001)
        return legacyFraction;
    return std::clamp(size, floor, ceiling);
}

double BubbleSize::clamp(double size)
{
    if (!std::isfinite(size))
        return standard;
    return std::clamp(size, floor, ceiling);
}

// A step that is not finite counts as no step, and a start that is not finite counts as standard.
double BubbleSize::stepped(double size, double by)
{
    const double start = std::isfinite(size) ? size : standard;
    const double delta = std::isfinite(by) ? by : 0.0;
    return clamp(start + delta);
}

// Sizes below floor show as 12%, and one that is not finite shows as 22%.
std::string BubbleSize::percent(double size)
{
    double value = 22;
    if (std::isfinite(size))
        value = size < floor ? 12 : 100 * std::min(size, ceiling);
    return std::to_string(std::llround(value)) + "%";
}

// Measures from the start of the drag, not from the last move, so rounding does not build up. From
// 0.3, a move from x 500 to 600 in a view 1000 wide gives 0.4 at the right edge and 0.2 at the
// left, before the limits apply.
double BubbleSize::resized(double start, double startViewX, double viewX, double viewWidth, GripEdge edge)
{
    const double from = std::isfinite(start) ? start : standard;
    // Written as a negated comparison so that a NaN width is turned away too.
    if (!std::isfinite(startViewX) || !std::isfinite(viewX) || !(viewWidth > 1))
        return std::clamp(from, floor, ceiling);
    double delta = (viewX - startViewX) / viewWidth;
    if (edge == GripEdge::left)
        delta = -delta;
    double sum = from + (std::isfinite(delta) ? delta : 0.0);
    if (!std::isfinite(sum))
        sum = standard;
    return std::clamp(sum, floor, ceiling);
}

// Without a grip the answer is still right, so a caller that needs to know whether one exists must
// ask resizeGrip.
BubbleSize::GripEdge BubbleSize::gripEdge(const LayoutSlot& slot, BubbleShape shape, std::int64_t sourceWidth,
    std::int64_t sourceHeight, std::int64_t canvasWidth, std::int64_t canvasHeight)
{
    const auto found = grip(slot, shape, sourceWidth, sourceHeight, canvasWidth, canvasHeight);
    return found ? found->edge : GripEdge::right;
}

std::optional<LayoutSlot> BubbleSize::resizeGrip(const LayoutSlot& slot, BubbleShape shape,
    std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t canvasWidth, std::int64_t canvasHeight)
{
    const auto found = grip(slot, shape, sourceWidth, sourceHeight, canvasWidth, canvasHeight);
    if (!found)
        return std::nullopt;
    return found->square;
}

bool BubbleSize::resizes(double x, double y, const LayoutSlot& slot, BubbleShape shape, std::int64_t sourceWidth,
    std::int64_t sourceHeight, std::int64_t canvasWidth, std::int64_t canvasHeight)
{
    const auto square = resizeGrip(slot, shape, sourceWidth, sourceHeight, canvasWidth, canvasHeight);
    if (!square || slot.width <= 0 || slot.height <= 0)
        return false;
    // The point must lie in both rectangles, so the grip does not respond outside the bubble's
    // slot.
    return BubbleDrag::contains(x, y, slot) && BubbleDrag::contains(x, y, *square);
}

} // namespace ostrel
