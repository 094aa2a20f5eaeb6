/*
 * Divides a program frame into the rectangles for the screen and the cameras. frames rounds the
 * canvas to even sides, resolves the layout through effective, handles tiny canvases and a missing
 * camera, and then picks the slots. Only picture in picture goes on to bubbleBox, which sizes the
 * bubble, places it with BubbleDrag and drops it when too little shows. The early returns
 * guarantee bubbleBox a canvas of at least 4 x 4.
 */
#include "Studio/LayoutMath.hpp"

#include "Studio/BubbleDrag.hpp"
#include "Studio/BubbleSize.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace ostrel {

namespace {

// The double remainder makes negative values round down too: -3 gives remainder 1 and becomes -4,
// where a plain % would give -2.
std::int64_t even(std::int64_t value)
{
    return value - (value % 2 + 2) % 2;
}

double sizeFraction(double size, bool keepFraction)
{
    if (!keepFraction)
        return BubbleSize::placed(size);
    // Must precede the range checks, because NaN fails every comparison and would pass through
    // them.
    if (!std::isfinite(size))
        return BubbleSize::legacyFraction;
    if (size < 0.02)
        return 0.02;
    return std::min(size, 1.0);
}

// The bubble's box on the canvas, or none when it cannot be drawn or too little of it shows.
std::optional<LayoutSlot> bubbleBox(std::int64_t W, std::int64_t H, std::int64_t cameraWidth,
    std::int64_t cameraHeight, double bubbleX, double bubbleY, double bubbleSize, BubbleShape shape,
    bool keepFraction, std::optional<std::int64_t> bubbleSpan, double bubbleRadius)
{
    if (cameraWidth < 1 || cameraHeight < 1)
        return std::nullopt;
    const double f = sizeFraction(bubbleSize, keepFraction);
    std::int64_t span = 0;
    // A span in pixels wins over the fraction. The legacy fraction is computed in integers and
    // truncated: at W 1920 it gives 537, then 536 after evening, while rounding 537.6 would end at
    // 538.
    if (bubbleSpan)
        span = *bubbleSpan;
    else if (f == BubbleSize::legacyFraction)
        span = 28 * W / 100;
    else
        span = std::llround(f * static_cast<double>(W));

    // The width stays between 2 and W - 2, even for a zero or negative span.
    std::int64_t w0 = even(std::max(span, std::int64_t {2}));
    if (w0 >= W)
        w0 = W - 2;
    const std::int64_t maxH = H - 2;
    std::int64_t bw = w0;
    std::int64_t bh = w0;
    switch (shape) {
    case BubbleShape::square:
    case BubbleShape::roundedSquare:
    case BubbleShape::circle:
    case BubbleShape::cutout:
        bw = bh = std::min(w0, maxH);
        break;
    case BubbleShape::portrait:
        // Portrait is 9:16 whatever the camera delivers. With w0 536 the height is 952; on a
        // canvas 720 high it is limited to 718, and the width is recomputed as 402 to keep the
        // shape.
        bh = even(16 * w0 / 9);
        if (bh > maxH) {
            bh = maxH;
            // With maxH 2 the width would round down to 0, so it is set to 2.
            bw = 9 * maxH < 32 ? 2 : even(9 * maxH / 16);
        }
        break;
    case BubbleShape::widescreen:
        // Widescreen follows the camera's own aspect: w0 536 with a 640 x 480 camera gives a
        // height of 402.
        bh = even(std::max(w0 * cameraHeight / cameraWidth, std::int64_t {2}));
        if (bh > maxH) {
            bh = maxH;
            bw = even(std::max(maxH * cameraWidth / cameraHeight, std::int64_t {2}));
        }
        break;
    }
    bw = std::min(bw, W - 2);
    if (bw < 2)
        return std::nullopt;

    // For a cutout the picture rectangle is kept separately from the box and is relative to its
    // corner; the placing and the visibility test below use the picture.
    const LayoutSlot picture = shape == BubbleShape::cutout
        ? BubbleDrag::picture(bw, bh, cameraWidth, cameraHeight)
        : LayoutSlot {0, 0, bw, bh};
    const std::int64_t m = BubbleDrag::margin(W, H, bw, bh);
    std::int64_t x = BubbleDrag::origin(bubbleX, W, bw, m, picture.x, picture.width);
    std::int64_t y = BubbleDrag::origin(bubbleY, H, bh, m, picture.y, picture.height);
    // seated adjusts the position origin has found, so it runs last, before visibility is
    // measured.
    std::tie(x, y) = BubbleDrag::seated(x, y, W, H, bw, bh, shape, bubbleRadius);

    const std::int64_t left = std::max(x + picture.x, std::int64_t {0});
    const std::int64_t right = std::min(x + picture.x + picture.width, W);
    const std::int64_t top = std::max(y + picture.y, std::int64_t {0});
    const std::int64_t bottom = std::min(y + picture.y + picture.height, H);
    // The limit is the grip or the picture's own side, whichever is smaller, so a picture smaller
    // than the grip must be fully visible.
    if (right - left < std::min(picture.width, BubbleDrag::grip)
        || bottom - top < std::min(picture.height, BubbleDrag::grip))
        return std::nullopt;
    return LayoutSlot {x, y, bw, bh};
}

} // namespace

StudioLayout LayoutMath::effective(StudioLayout layout, bool hasCamera)
{
    if (layout == StudioLayout::smart)
        return hasCamera ? StudioLayout::pip : StudioLayout::full;
    if (layout == StudioLayout::custom)
        return StudioLayout::pip;
    return layout;
}

LayoutFrames LayoutMath::frames(StudioLayout layout, std::int64_t canvasWidth, std::int64_t canvasHeight,
    std::int64_t cameraWidth, std::int64_t cameraHeight, bool hasCamera, double bubbleX, double bubbleY,
    double bubbleSize, BubbleShape bubbleShape, bool keepFraction, std::optional<std::int64_t> bubbleSpan,
    double bubbleRadius)
{
    if (canvasWidth < 2 || canvasHeight < 2)
        return {};
    const std::int64_t W = even(canvasWidth);
    const std::int64_t H = even(canvasHeight);
    // The second part of a split takes the remainder, so no column is lost: W 1922 splits into 960
    // and 962.
    const std::int64_t halfW = even(canvasWidth / 2);
    const std::int64_t halfH = even(canvasHeight / 2);
    const StudioLayout shown = effective(layout, hasCamera);
    const LayoutSlot whole {0, 0, W, H};

    // A side of 2 leaves no room for a split or a bubble, so one source fills the canvas.
    if (W == 2 || H == 2) {
        if (shown == StudioLayout::fullCamera && hasCamera)
            return {std::nullopt, whole, std::nullopt};
        return {whole, std::nullopt, std::nullopt};
    }
    // Without a camera even fullCamera shows the screen, which avoids an empty frame.
    if (!hasCamera)
        return {whole, std::nullopt, std::nullopt};

    switch (shown) {
    case StudioLayout::full:
        return {whole, std::nullopt, std::nullopt};
    case StudioLayout::fullCamera:
        return {std::nullopt, whole, std::nullopt};
    case StudioLayout::sideBySide:
        return {LayoutSlot {0, 0, halfW, H}, LayoutSlot {halfW, 0, W - halfW, H}, std::nullopt};
    case StudioLayout::grid:
        return {LayoutSlot {0, 0, halfW, halfH}, LayoutSlot {halfW, 0, W - halfW, halfH}, std::nullopt};
    case StudioLayout::threeWay: {
        // At 1920 x 1080 the screen is 1280 wide, and the two cameras share the remaining 640
        // columns, each 540 high.
        const std::int64_t v = even(2 * W / 3);
        return {LayoutSlot {0, 0, v, H}, LayoutSlot {v, 0, W - v, halfH}, LayoutSlot {v, halfH, W - v, H - halfH}};
    }
    case StudioLayout::presenterSlides: {
        // For W 4 and 6 the percentage would round down to an empty camera strip.
        const std::int64_t s = W < 8 ? 2 : even(32 * W / 100);
        return {LayoutSlot {s, 0, W - s, H}, LayoutSlot {0, 0, s, H}, std::nullopt};
    }
    case StudioLayout::pip:
    case StudioLayout::smart:
    case StudioLayout::custom:
        break;
    }
    // The screen stays whole even when bubbleBox returns none, so a dropped bubble leaves just the
    // screen.
    return {whole,
        bubbleBox(W, H, cameraWidth, cameraHeight, bubbleX, bubbleY, bubbleSize, bubbleShape, keepFraction,
            bubbleSpan, bubbleRadius),
        std::nullopt};
}

} // namespace ostrel
