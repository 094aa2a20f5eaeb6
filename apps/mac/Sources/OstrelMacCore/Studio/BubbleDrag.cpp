/*
 * Converts between a bubble's relative point and its pixel box, one axis at a time. corner() reads
 * a dragged box through dragged(), and origin() goes the other way; both build an Axis, so they
 * share the same room, far edge and limits. From 0 to 1 a coordinate spans the free room between
 * the margins, while beyond that range one unit is one box size past the edge. maskVisible() tests
 * how much of a shaped box shows, either pixel by pixel or by halving over rows, and seated()
 * searches with it for the shortest pull inwards. The functions keep no state, so the caller must
 * pass matching sizes and margin each time.
 */
#include "Studio/BubbleDrag.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// One axis of a box on a display, with the picture inside the box.
struct Axis {
    double display;
    double bubble;
    double margin;
    // The picture may fill only part of the box, and the limits at the display's edges go by the
    // picture. A size of 0 or less drops the offset too, so the whole box counts as picture.
    double pictureOffset;
    double pictureSize;

    Axis(std::int64_t displaySize, std::int64_t bubbleSize, std::int64_t marginSize, std::int64_t offset,
        std::int64_t size)
        : display(static_cast<double>(displaySize))
        , bubble(static_cast<double>(bubbleSize))
        , margin(static_cast<double>(marginSize))
        , pictureOffset(size <= 0 ? 0.0 : static_cast<double>(offset))
        , pictureSize(size <= 0 ? static_cast<double>(bubbleSize) : static_cast<double>(size))
    {
    }

    // Free travel of the origin. Display 1920, box 320 and margin 8 give 1920 - 320 - 16 = 1584,
    // so far() is 1592 and the box then ends at 1912, 8 pixels short of the edge. A box too big
    // for the display gets 0, never a negative room.
    [[nodiscard]] double room() const { return std::max(0.0, display - bubble - 2 * margin); }
    [[nodiscard]] double far() const { return margin + room(); }
    [[nodiscard]] double kept() const { return std::min(pictureSize, static_cast<double>(BubbleDrag::grip)); }

    // The origin moved just enough that `kept()` pixels of the picture stay on the display.
    [[nodiscard]] double keepOnDisplay(double origin) const
    {
        // Works on the picture's edge, hence the offset added here and taken off below. With
        // display 1920 and a 320 picture at offset 0, the edge stays within 48 - 320 = -272 and
        // 1920 - 48 = 1872. On a display under 48 pixels the two bounds can cross; min comes last,
        // so the upper one wins, where std::clamp would be undefined.
        const double edge = std::min(std::max(origin + pictureOffset, kept() - pictureSize), display - kept());
        return edge - pictureOffset;
    }
};

double clampedCoordinate(double value)
{
    if (!std::isfinite(value))
        return 1;
    return std::clamp(value, BubbleLayouts::lowest, BubbleLayouts::highest);
}

double snapped(double value)
{
    // The targets lie much further apart than twice the snap distance, so at most one can match:
    // 0.45 becomes 0.5, while 0.4 stays.
    for (const double target : {0.0, 0.5, 1.0}) {
        if (std::abs(value - target) <= BubbleDrag::snapDistance)
            return target;
    }
    return value;
}

double dragged(double origin, const Axis& axis, double current)
{
    const double room = axis.room();
    // Only a box larger than the grip may be read as past an edge; a smaller one falls through to
    // the clamp to 0 ... 1.
    const bool large = axis.bubble > static_cast<double>(BubbleDrag::grip);
    if (room > 0) {
        // Half a pixel of tolerance keeps a box resting on the margin in the inner range. With
        // display 1920, box 320 and margin 8, origin -152 gives (-152 - 8) / 320 = -0.5. Origin
        // -17 gives about -0.078, which limited() snaps back to 0, so a short overhang returns to
        // the edge.
        if (large && origin < axis.margin - 0.5)
            return BubbleDrag::limited((axis.keepOnDisplay(origin) - axis.margin) / axis.bubble);
        // The mirror case, counted from far() and starting at 1: origin 1752 gives (1752 - 1592) /
        // 320 + 1 = 1.5.
        if (large && origin > axis.far() + 0.5)
            return BubbleDrag::limited((axis.keepOnDisplay(origin) - axis.far()) / axis.bubble + 1);
        // The division needs the room > 0 checked above. Origin 800 gives 792 / 1584 = 0.5.
        double t = (origin - axis.margin) / room;
        t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
        return snapped(t);
    }
    // Without room, every coordinate from 0 to 1 puts the box on the same pixel, so the position
    // cannot choose among them. Only a move of half a pixel or more by a large box yields a new
    // value. For display and box both 320 with margin 0, origin 160 gives 1.5 and -160 gives -0.5.
    if (large && std::abs(origin - axis.margin) >= 0.5) {
        const double v = axis.keepOnDisplay(origin);
        if (v >= axis.margin)
            return BubbleDrag::limited((v - axis.margin) / axis.bubble + 1);
        return BubbleDrag::limited((v - axis.margin) / axis.bubble);
    }
    return current;
}

// The visible span [start, end) of a box axis, in box coordinates.
std::pair<std::int64_t, std::int64_t> visibleSpan(std::int64_t origin, std::int64_t size, std::int64_t display)
{
    // Origin -100 with size 320 on a 1920 display gives 100 to 320. A box wholly off the display
    // gives an end at or before its start, which callers must test for.
    return {std::max(origin, std::int64_t {0}) - origin, std::min(origin + size, display) - origin};
}

// Pixel by pixel, for small visible spans.
bool scanVisible(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1, std::int64_t width,
    std::int64_t height, BubbleShape shape, double radius, std::int64_t needWidth, std::int64_t needHeight)
{
    // The bounds start inside out, so the first covered pixel sets all four.
    std::int64_t left = x1;
    std::int64_t right = x0 - 1;
    std::int64_t top = y1;
    std::int64_t bottom = y0 - 1;
    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            if (!BubbleShape::covers(x, y, width, height, shape, radius))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            // The bounding box can only grow, so the answer is final as soon as it is large
            // enough.
            if (right - left + 1 >= needWidth && bottom - top + 1 >= needHeight)
                return true;
        }
    }
    return false;
}

// The round masks are convex and symmetric about the box's middle lines, so the covered runs of
// the rows are nested: the row nearest the middle holds the widest run, and the rows whose run
// reaches the visible columns are one band around it, found by halving.
bool runVisible(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1, std::int64_t width,
    std::int64_t height, BubbleShape shape, double radius, std::int64_t needWidth, std::int64_t needHeight)
{
    // The run's last column is included, while x1 is excluded; hence < on one side and >= on the
    // other.
    const auto reaches = [&](std::int64_t row) {
        const auto run = BubbleShape::coveredColumns(row, width, height, shape, radius);
        return run && run->first < x1 && run->second >= x0;
    };
    // When the box's middle row is off the display, the visible row nearest to it holds the widest
    // run: with height 320 and visible rows 200 to 319, that is row 200 instead of 159.
    const std::int64_t middle = std::clamp((height - 1) / 2, y0, y1 - 1);
    const auto run = BubbleShape::coveredColumns(middle, width, height, shape, radius);
    if (!run)
        return false;
    const std::int64_t left = std::max(run->first, x0);
    const std::int64_t right = std::min(run->second, x1 - 1);
    // Also rejects a run that misses the visible columns, since needWidth is at least 1 here. Past
    // this point the middle row is known to reach them, which both searches below rely on.
    if (right - left + 1 < needWidth)
        return false;

    // Finds the first reaching row from y0 to the middle; hi is a reaching row throughout.
    std::int64_t lo = y0;
    std::int64_t hi = middle;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (reaches(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    const std::int64_t top = lo;
    lo = middle;
    hi = y1 - 1;
    while (lo < hi) {
        // Rounded up, because lo = mid must make progress: with lo 10 and hi 11, rounding down
        // would pick 10 again and loop forever.
        const std::int64_t mid = lo + (hi - lo + 1) / 2;
        if (reaches(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo - top + 1 >= needHeight;
}

bool isRound(BubbleShape shape)
{
    return shape == BubbleShape::circle || shape == BubbleShape::roundedSquare;
}

} // namespace

std::int64_t BubbleDrag::margin(std::int64_t displayWidth, std::int64_t displayHeight, std::int64_t bubbleWidth,
    std::int64_t bubbleHeight)
{
    // One tight axis removes the margin from both: a 320 by 320 box on a 1920 by 330 display has
    // only 10 pixels to spare vertically, so the result is 0.
    return displayWidth >= bubbleWidth + 16 && displayHeight >= bubbleHeight + 16 ? 8 : 0;
}

std::int64_t BubbleDrag::origin(double corner, std::int64_t display, std::int64_t bubble, std::int64_t margin,
    std::int64_t pictureX, std::int64_t pictureWidth)
{
    const Axis axis(display, bubble, margin, pictureX, pictureWidth);
    const double c = std::isfinite(corner) ? corner : 1.0;
    if (c >= 0 && c <= 1) {
        std::int64_t v = margin + std::llround(c * axis.room());
        // A box larger than the display would get a negative origin here; the max below then seats
        // it at 0, so its far side is what gets cut off.
        if (v + bubble > display)
            v = display - bubble;
        return std::max(v, std::int64_t {0});
    }
    // The inverse of dragged() past an edge: with display 1920, box 320 and margin 8, -0.5 gives
    // -160 + 8 = -152 and 1.5 gives 160 + 1592 = 1752. At -1 the result -312 is then held at -272
    // by keepOnDisplay.
    const double v = c < 0 ? static_cast<double>(std::llround(c * axis.bubble + axis.margin))
                           : static_cast<double>(std::llround((c - 1) * axis.bubble + axis.far()));
    return std::llround(axis.keepOnDisplay(v));
}

BubbleLayouts::Point BubbleDrag::corner(double bubbleX, double bubbleY, std::int64_t displayWidth,
    std::int64_t displayHeight, std::int64_t bubbleWidth, std::int64_t bubbleHeight, BubbleLayouts::Point current,
    std::int64_t pictureX, std::int64_t pictureY, std::int64_t pictureWidth, std::int64_t pictureHeight)
{
    // Limited before the checks, so even a refused drag returns a finite point within range.
    const BubbleLayouts::Point start {clampedCoordinate(current.x), clampedCoordinate(current.y)};
    if (!std::isfinite(bubbleX) || !std::isfinite(bubbleY) || displayWidth < 4 || displayHeight < 4
        || bubbleWidth < 2 || bubbleHeight < 2)
        return start;
    // origin() must be given this same margin, or the point will not lead back to the dragged
    // position.
    const std::int64_t m = margin(displayWidth, displayHeight, bubbleWidth, bubbleHeight);
    const Axis horizontal(displayWidth, bubbleWidth, m, pictureX, pictureWidth);
    const Axis vertical(displayHeight, bubbleHeight, m, pictureY, pictureHeight);
    return {dragged(bubbleX, horizontal, start.x), dragged(bubbleY, vertical, start.y)};
}

BubbleLayouts::Point BubbleDrag::nudged(BubbleLayouts::Point point, double x, double y)
{
    const double dx = std::isfinite(x) ? x : 0.0;
    const double dy = std::isfinite(y) ? y : 0.0;
    // Limited before and after the step, so a point stored as 2.5 moves from 2 and not from 2.5.
    // There is no snapping here: a step of 0.02 from 0.5 would be pulled straight back.
    return {clampedCoordinate(clampedCoordinate(point.x) + dx), clampedCoordinate(clampedCoordinate(point.y) + dy)};
}

LayoutSlot BubbleDrag::picture(std::int64_t slotWidth, std::int64_t slotHeight, std::int64_t sourceWidth,
    std::int64_t sourceHeight)
{
    if (slotWidth <= 0 || slotHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return {0, 0, std::max(slotWidth, std::int64_t {0}), std::max(slotHeight, std::int64_t {0})};
    // Cross-multiplied, so the aspects are compared exactly in whole numbers. For a 320 by 320
    // slot and a 1920 by 1080 source, 345600 < 614400, so the height is 320 * 1080 / 1920 = 180
    // and the picture starts at y 140. The floor of 1 keeps a very flat source from vanishing.
    if (slotWidth * sourceHeight < slotHeight * sourceWidth) {
        const std::int64_t height = std::max(std::int64_t {1}, slotWidth * sourceHeight / sourceWidth);
        return {0, std::max(slotHeight - height, std::int64_t {0}), slotWidth, height};
    }
    // A 1080 by 1920 source in the same slot gets width 180 and starts at x 70.
    if (slotWidth * sourceHeight > slotHeight * sourceWidth) {
        const std::int64_t width = std::max(std::int64_t {1}, slotHeight * sourceWidth / sourceHeight);
        return {std::max((slotWidth - width) / 2, std::int64_t {0}), 0, width, slotHeight};
    }
    return {0, 0, slotWidth, slotHeight};
}

std::optional<std::pair<double, double>> BubbleDrag::picturePoint(double viewX, double viewY, double viewWidth,
    double viewHeight, std::int64_t pictureWidth, std::int64_t pictureHeight, bool clamp, bool past)
{
    if (!std::isfinite(viewX) || !std::isfinite(viewY) || !std::isfinite(viewWidth) || !std::isfinite(viewHeight)
        || viewWidth <= 0 || viewHeight <= 0 || pictureWidth < 1 || pictureHeight < 1)
        return std::nullopt;
    const double width = static_cast<double>(pictureWidth);
    const double height = static_cast<double>(pictureHeight);
    // The smaller ratio fits both sides. A 960 by 600 view of a 1920 by 1080 picture gives 0.5,
    // shown as 960 by 540 with bars of 30 above and below, so view point (480, 330) is picture
    // point (960, 600).
    const double s = std::min(viewHeight / height, viewWidth / width);
    // Extreme sizes can drive the ratio to 0 or infinity, and it is the divisor at the end.
    if (!std::isfinite(s) || s <= 0)
        return std::nullopt;
    const double shownWidth = s * width;
    const double shownHeight = s * height;
    double px = viewX - (viewWidth - shownWidth) / 2;
    double py = viewY - (viewHeight - shownHeight) / 2;
    // Both far edges count as inside, so a point there maps to the full picture width or height,
    // one past the last pixel index.
    const bool inside = px >= 0 && px <= shownWidth && py >= 0 && py <= shownHeight;
    // `past` wins when both flags are set. In the example above, view y 10 lies 20 above the
    // picture and becomes -40 with `past` or 0 with `clamp`.
    if (!inside && !past) {
        if (!clamp)
            return std::nullopt;
        px = std::clamp(px, 0.0, shownWidth);
        py = std::clamp(py, 0.0, shownHeight);
    }
    return std::pair {px / s, py / s};
}

std::optional<std::pair<double, double>> BubbleDrag::canvasPoint(double pictureX, double pictureY,
    std::int64_t pictureWidth, std::int64_t pictureHeight, std::int64_t canvasWidth, std::int64_t canvasHeight)
{
    if (!std::isfinite(pictureX) || !std::isfinite(pictureY) || pictureWidth <= 0 || pictureHeight <= 0
        || canvasWidth <= 0 || canvasHeight <= 0)
        return std::nullopt;
    // Each axis has its own scale and nothing is clamped, so a point outside the picture stays
    // outside the canvas.
    return std::pair {pictureX * static_cast<double>(canvasWidth) / static_cast<double>(pictureWidth),
        pictureY * static_cast<double>(canvasHeight) / static_cast<double>(pictureHeight)};
}

bool BubbleDrag::contains(double x, double y, const LayoutSlot& slot)
{
    if (!std::isfinite(x) || !std::isfinite(y) || slot.width <= 0 || slot.height <= 0)
        return false;
    // Half-open edges mean that two slots side by side never both claim a point on their shared
    // border.
    return static_cast<double>(slot.x) <= x && x < static_cast<double>(slot.x + slot.width)
        && static_cast<double>(slot.y) <= y && y < static_cast<double>(slot.y + slot.height);
}

bool BubbleDrag::places(StudioLayout layout, bool hasCamera)
{
    if (!hasCamera)
        return false;
    // With no default label, a compiler can warn when a new layout is not listed; the return after
    // the switch serves values outside the enumerators.
    switch (layout) {
    case StudioLayout::pip:
    case StudioLayout::smart:
    case StudioLayout::custom:
        return true;
    case StudioLayout::sideBySide:
    case StudioLayout::full:
    case StudioLayout::fullCamera:
    case StudioLayout::threeWay:
    case StudioLayout::grid:
    case StudioLayout::presenterSlides:
        return false;
    }
    return false;
}

bool BubbleDrag::maskVisible(std::int64_t originX, std::int64_t originY, std::int64_t displayWidth,
    std::int64_t displayHeight, std::int64_t width, std::int64_t height, BubbleShape shape, double radius)
{
    const auto [x0, x1] = visibleSpan(originX, width, displayWidth);
    const auto [y0, y1] = visibleSpan(originY, height, displayHeight);
    if (x1 <= x0 || y1 <= y0)
        return false;
    const std::int64_t needWidth = std::min(width, grip);
    const std::int64_t needHeight = std::min(height, grip);
    // The covered part cannot be larger than the visible part of the box, so this settles many
    // cases without looking at the mask.
    if (x1 - x0 < needWidth || y1 - y0 < needHeight)
        return false;
    if (!isRound(shape))
        return true;
    // The scan tests at most 96 * 96 = 9216 pixels; larger spans use the row search, whose work
    // grows with the logarithm of the height.
    if (x1 - x0 <= 96 && y1 - y0 <= 96)
        return scanVisible(x0, x1, y0, y1, width, height, shape, radius, needWidth, needHeight);
    return runVisible(x0, x1, y0, y1, width, height, shape, radius, needWidth, needHeight);
}

std::pair<std::int64_t, std::int64_t> BubbleDrag::seated(std::int64_t originX, std::int64_t originY,
    std::int64_t displayWidth, std::int64_t displayHeight, std::int64_t width, std::int64_t height, BubbleShape shape,
    double radius)
{
    const std::pair unchanged {originX, originY};
    if (!isRound(shape) || width < 2 || height < 2 || displayWidth < 4 || displayHeight < 4)
        return unchanged;
    const bool acrossVertical = originX < 0 || originX + width > displayWidth;
    const bool acrossHorizontal = originY < 0 || originY + height > displayHeight;
    // Only a box across both a vertical and a horizontal edge is moved, since there a round corner
    // may be all that remains on the display.
    if (!acrossVertical || !acrossHorizontal)
        return unchanged;
    if (maskVisible(originX, originY, displayWidth, displayHeight, width, height, shape, radius))
        return unchanged;

    // Moves one axis inwards by d but stops at the display's edge: origin -272 becomes -172 for d
    // 100 and 0 for d 300. An axis already within the display does not move.
    const auto pulled = [](std::int64_t origin, std::int64_t size, std::int64_t display, std::int64_t d) {
        std::int64_t v = origin < 0 ? std::min(origin + d, std::int64_t {0}) : origin;
        if (v + size > display)
            v = std::max(v - d, display - size);
        return v;
    };
    const std::int64_t full = std::max(width, height);
    // The longest pull is the answer if no distance in the search passes.
    std::pair best {pulled(originX, width, displayWidth, full), pulled(originY, height, displayHeight, full)};
    std::int64_t lo = 0;
    std::int64_t hi = full;
    // A passing distance is kept and shorter ones are tried; a failing one sends the search to
    // longer ones. This relies on a longer pull not losing visibility once it is reached.
    while (lo <= hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        const std::int64_t x = pulled(originX, width, displayWidth, mid);
        const std::int64_t y = pulled(originY, height, displayHeight, mid);
        if (maskVisible(x, y, displayWidth, displayHeight, width, height, shape, radius)) {
            best = {x, y};
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return best;
}

double BubbleDrag::limited(double coordinate)
{
    return snapped(std::clamp(coordinate, BubbleLayouts::lowest, BubbleLayouts::highest));
}

} // namespace ostrel
