/*
 * Cuts the largest window of a wanted aspect out of a source. Both functions compare aspects by
 * integer cross-multiplication, shorten only the side that is too long and place the window by the
 * anchor. An anchor for the other axis counts as centred.
 */
#include "Studio/FrameFitMath.hpp"

#include <algorithm>

namespace ostrel {

namespace {

// A side of 1 stays 1, since rounding it to 0 would leave an empty window.
std::int64_t evenAbove1(std::int64_t side)
{
    return side > 1 ? side - side % 2 : side;
}

FrameWindow whole(std::int64_t width, std::int64_t height)
{
    return {0, 0, std::max(width, std::int64_t {0}), std::max(height, std::int64_t {0})};
}

} // namespace

FrameWindow FrameFitMath::aspectWindow(std::int64_t W, std::int64_t H, FillAspect aspect, FillCrop anchor)
{
    if (aspect == FillAspect::source || W < 1 || H < 1)
        return whole(W, H);
    const std::int64_t a = aspect == FillAspect::wide ? 16 : 9;
    const std::int64_t b = aspect == FillAspect::wide ? 9 : 16;
    if (W * b == H * a)
        return whole(W, H);
    const bool taller = H * a > W * b;
    std::int64_t width = W;
    std::int64_t height = H;
    if (taller)
        height = std::min(std::max(W * b / a, std::int64_t {1}), H);
    else
        width = std::min(std::max(H * a / b, std::int64_t {1}), W);
    // Rounding comes before the offsets, so that centring uses the final size: 1920 x 1080 cut to
    // tall gives 607, then 606, and x 657.
    width = evenAbove1(width);
    height = evenAbove1(height);
    std::int64_t x = 0;
    std::int64_t y = 0;
    if (taller)
        y = anchor == FillCrop::top ? 0 : (H - height) / 2;
    else
        x = anchor == FillCrop::left ? 0 : (W - width) / 2;
    x = std::min(x, W - width);
    y = std::min(y, H - height);
    return {x, y, width, height};
}

FrameWindow FrameFitMath::slotWindow(std::int64_t W, std::int64_t H, std::int64_t w, std::int64_t h, FillCrop anchor)
{
    if (W < 1 || H < 1 || w < 1 || h < 1)
        return whole(W, H);
    // The source is too wide for the slot, so its full height stays.
    if (H * w < W * h) {
        const std::int64_t width = std::min(std::max(H * w / h, std::int64_t {1}), W);
        return {anchor == FillCrop::left ? 0 : (W - width) / 2, 0, width, H};
    }
    if (W * h < H * w) {
        const std::int64_t height = std::min(std::max(W * h / w, std::int64_t {1}), H);
        return {0, anchor == FillCrop::top ? 0 : (H - height) / 2, W, height};
    }
    return {0, 0, W, H};
}

} // namespace ostrel
