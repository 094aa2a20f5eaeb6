// The geometry between the bubble's relative point and pixels: where a point puts the bubble's box
// on a display or canvas, which point a dragged box stands for (snapping to the edges and the
// middle, hanging past an edge), the arrow-key nudge, the mapping of preview points to canvas
// pixels, and the mask-visibility test that pulls a round bubble in from a display corner.
//
// Pure functions: nothing throws, nothing is allocated, any thread. Pixels are whole, signed
// 64-bit, origin top left, y growing downwards.
#pragma once

#include "Studio/BubbleLayouts.hpp"
#include "Studio/LayoutSlot.hpp"
#include "Studio/StudioLayout.hpp"
#include "Takes/BubbleShape.hpp"

#include <cstdint>
#include <optional>
#include <utility>

namespace ostrel::BubbleDrag {

inline constexpr double step = 0.02;
inline constexpr double fastStep = 0.08;
inline constexpr double snapDistance = 0.08;
// Pixels of the picture that stay on the display in each direction (fewer when it is smaller).
inline constexpr std::int64_t grip = 48;

// 8 when the box leaves 16 pixels to spare on both axes, else 0; one value for both axes.
[[nodiscard]] std::int64_t margin(std::int64_t displayWidth, std::int64_t displayHeight, std::int64_t bubbleWidth,
    std::int64_t bubbleHeight);

// One axis: the box's pixel origin for the relative coordinate `corner` (non-finite counts as 1).
// Past an edge, at least `grip` pixels of the picture (offset `pictureX`, size `pictureWidth`;
// a size of 0 or less means the whole box) stay on the display.
[[nodiscard]] std::int64_t origin(double corner, std::int64_t display, std::int64_t bubble, std::int64_t margin,
    std::int64_t pictureX, std::int64_t pictureWidth);

// The relative point that a box dragged to (bubbleX, bubbleY) stands for, snapped to 0, 0.5 and 1;
// boxes of 48 pixels or less never go past an edge by dragging.
[[nodiscard]] BubbleLayouts::Point corner(double bubbleX, double bubbleY, std::int64_t displayWidth,
    std::int64_t displayHeight, std::int64_t bubbleWidth, std::int64_t bubbleHeight, BubbleLayouts::Point current,
    std::int64_t pictureX, std::int64_t pictureY, std::int64_t pictureWidth, std::int64_t pictureHeight);

// Moves a point by the deltas, within -1 ... 2; non-finite coordinates count as 1, deltas as 0.
[[nodiscard]] BubbleLayouts::Point nudged(BubbleLayouts::Point point, double x, double y);

// The camera picture inside a slot, relative to the slot, keeping the source's aspect: a wider
// source spans the width and rests on the bottom edge, a taller one spans the height, centred.
[[nodiscard]] LayoutSlot picture(std::int64_t slotWidth, std::int64_t slotHeight, std::int64_t sourceWidth,
    std::int64_t sourceHeight);

// A point of the preview view (which shows the picture aspect-fit and centred) in picture pixels.
// Outside the shown picture: unchanged with `past`, clamped to it with `clamp`, else none.
[[nodiscard]] std::optional<std::pair<double, double>> picturePoint(double viewX, double viewY, double viewWidth,
    double viewHeight, std::int64_t pictureWidth, std::int64_t pictureHeight, bool clamp, bool past);

[[nodiscard]] std::optional<std::pair<double, double>> canvasPoint(double pictureX, double pictureY,
    std::int64_t pictureWidth, std::int64_t pictureHeight, std::int64_t canvasWidth, std::int64_t canvasHeight);

// Left and top edges included, right and bottom excluded.
[[nodiscard]] bool contains(double x, double y, const LayoutSlot& slot);

// Whether the layout shows a bubble that can be dragged.
[[nodiscard]] bool places(StudioLayout layout, bool hasCamera);

// Whether the covered pixels of the shaped box (originX, originY, width, height) that lie on the
// display have a bounding box of at least min(width, 48) × min(height, 48).
[[nodiscard]] bool maskVisible(std::int64_t originX, std::int64_t originY, std::int64_t displayWidth,
    std::int64_t displayHeight, std::int64_t width, std::int64_t height, BubbleShape shape, double radius);

// A round bubble hanging past a display corner, pulled in by the least whole number of pixels
// that makes maskVisible true; every other position comes back unchanged.
[[nodiscard]] std::pair<std::int64_t, std::int64_t> seated(std::int64_t originX, std::int64_t originY,
    std::int64_t displayWidth, std::int64_t displayHeight, std::int64_t width, std::int64_t height, BubbleShape shape,
    double radius);

// Clamped to -1 ... 2, then snapped to the first of 0, 0.5 and 1 within 0.08.
[[nodiscard]] double limited(double coordinate);

} // namespace ostrel::BubbleDrag
