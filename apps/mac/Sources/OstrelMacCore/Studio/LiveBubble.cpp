/*
 * Picks which part of a camera picture a bubble shows and how it is drawn, and copies such a part
 * out of a BGRA buffer. cameraSample gives a window together with a draw mode; the window has the
 * form crop takes, and the mode is what pictureSeat and imagePointSize decide by. Nothing is kept
 * between calls.
 */
#include "Studio/LiveBubble.hpp"

#include "Studio/FrameFitMath.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ostrel {

namespace {

// A value that is not finite counts as being at its target, so a paint with a NaN scale is still
// neutral in isNeutral and takes the ordinary fill crop.
bool near(double value, double target)
{
    return !std::isfinite(value) || std::abs(value - target) <= 0.001;
}

bool isNeutral(const BubbleShapeLook::Paint& paint)
{
    return near(paint.crop, 1) && near(paint.scale, 1) && near(paint.panX, 0) && near(paint.panY, 0);
}

FrameWindow whole(std::int64_t width, std::int64_t height)
{
    return {0, 0, std::max(width, std::int64_t {0}), std::max(height, std::int64_t {0})};
}

} // namespace

bool LiveBubble::showsWindow(bool, bool, bool, StudioLayout, bool, bool, bool)
{
    return drawsOnPhysicalDisplays;
}

std::optional<LiveBubble::Copy> LiveBubble::crop(const std::vector<std::uint8_t>& bgra, std::int64_t width,
    std::int64_t height, const FrameWindow& sample)
{
    // The sample must lie inside the picture, which also proves width and height positive before
    // they are cast to unsigned for the byte count. The memcpy below relies on both facts.
    if (sample.width < 1 || sample.height < 1 || sample.x < 0 || sample.y < 0 || sample.x + sample.width > width
        || sample.y + sample.height > height
        || bgra.size() != static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4)
        return std::nullopt;
    if (sample == FrameWindow {0, 0, width, height})
        return Copy {bgra, width, height};
    Copy copy {std::vector<std::uint8_t>(static_cast<std::size_t>(sample.width * sample.height * 4)), sample.width,
        sample.height};
    // Rows are packed without padding. In a picture 4 wide, the sample {1, 0, 2, 2} copies 8 bytes
    // from offset 4 and 8 from offset 20.
    for (std::int64_t row = 0; row < sample.height; ++row) {
        std::memcpy(copy.bytes.data() + row * sample.width * 4,
            bgra.data() + ((sample.y + row) * width + sample.x) * 4, static_cast<std::size_t>(sample.width * 4));
    }
    return copy;
}

LiveBubble::Sample LiveBubble::cameraSample(std::int64_t W, std::int64_t H, std::int64_t w, std::int64_t h,
    FrameFit fit, FillCrop crop, BubbleShape shape, const BubbleShapeLook::Paint& paint)
{
    // Tested before the size check, so a cutout is letterboxed even when the source or slot is
    // empty.
    if (shape == BubbleShape::cutout)
        return {whole(W, H), Draw::letterbox};
    if (W < 1 || H < 1 || w < 2 || h < 2)
        return {whole(W, H), Draw::fill};
    switch (shape) {
    case BubbleShape::widescreen:
    case BubbleShape::portrait:
        switch (fit) {
        case FrameFit::fit: return {whole(W, H), Draw::letterbox};
        case FrameFit::stretch: return {whole(W, H), Draw::stretch};
        case FrameFit::fill: break;
        }
        break;
    case BubbleShape::square:
    case BubbleShape::roundedSquare:
    case BubbleShape::circle:
        // A stretched picture fills the round shapes whole, whatever the look zooms.
        if (fit == FrameFit::stretch)
            return {whole(W, H), Draw::stretch};
        // Only a changed look needs pictureWindow; a neutral one leaves the switch and gets the
        // same slotWindow crop as a filled widescreen bubble.
        if (!isNeutral(paint))
            return {BubbleShapeLook::pictureWindow(W, H, w, h, paint.crop, paint.scale, paint.panX, paint.panY),
                Draw::fill};
        break;
    case BubbleShape::cutout:
        break;
    }
    return {FrameFitMath::slotWindow(W, H, w, h, crop), Draw::fill};
}

LiveBubble::PictureSeat LiveBubble::pictureSeat(BubbleShape shape, Draw draw)
{
    return shape == BubbleShape::cutout && draw == Draw::letterbox ? PictureSeat::bottom : PictureSeat::center;
}

std::pair<double, double> LiveBubble::imagePointSize(std::int64_t pixelWidth, std::int64_t pixelHeight, Draw draw,
    std::pair<double, double> frame)
{
    const bool frameUsable = std::isfinite(frame.first) && std::isfinite(frame.second) && frame.first > 0
        && frame.second > 0;
    // Stretch takes the frame's own size and so ignores the picture's proportions. Otherwise
    // pixels are used one to one as points, then the frame, then 1 × 1, so the result is positive
    // in both directions.
    if (draw == Draw::stretch && frameUsable)
        return frame;
    if (pixelWidth > 0 && pixelHeight > 0)
        return {static_cast<double>(pixelWidth), static_cast<double>(pixelHeight)};
    if (frameUsable)
        return frame;
    return {1, 1};
}

} // namespace ostrel
