/*
 * Places the program picture inside a view and maps canvas rectangles onto it. The box from
 * fitted() is meant to be passed to dragHandle() and resizeHandle(), which scale canvas pixels by
 * the ratio of that box to the canvas and add its origin. Sizes that are empty or not finite give
 * no box, so callers never receive a degenerate handle.
 */
#include "Studio/StudioStage.hpp"

#include "Studio/BubbleSize.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

bool positive(double value)
{
    return std::isfinite(value) && value > 0;
}

// An infinite width or height still passes here; the handles catch it when they test their scaled
// sizes with positive().
bool usable(const StudioStage::Box& fitted)
{
    return fitted.width > 0 && fitted.height > 0 && std::isfinite(fitted.x) && std::isfinite(fitted.y);
}

// The part of the slot the bubble's picture covers: a cutout shows its whole picture, at the
// bottom of a narrower slot or centred across a wider one.
LayoutSlot gripHost(const LayoutSlot& slot, BubbleShape shape, std::int64_t sourceWidth, std::int64_t sourceHeight)
{
    if (shape != BubbleShape::cutout || sourceWidth <= 0 || sourceHeight <= 0 || slot.width <= 0 || slot.height <= 0)
        return slot;
    // Cross-multiplying compares the two aspect ratios without division. A 200 x 200 slot with a
    // 1600 x 900 source gives 180000 against 320000, so the picture is 180000 / 1600 = 112 high
    // and starts 88 pixels down, resting on the slot's bottom.
    const std::int64_t across = slot.width * sourceHeight;
    const std::int64_t down = slot.height * sourceWidth;
    if (across < down) {
        const std::int64_t height = std::max<std::int64_t>(across / sourceWidth, 1);
        return {slot.x, slot.y + std::max<std::int64_t>(slot.height - height, 0), slot.width, height};
    }
    if (down < across) {
        const std::int64_t width = std::max<std::int64_t>(down / sourceHeight, 1);
        return {slot.x + (slot.width - width) / 2, slot.y, width, slot.height};
    }
    return slot;
}

} // namespace

std::optional<StudioStage::Box> StudioStage::fitted(double viewWidth, double viewHeight, std::int64_t pictureWidth,
    std::int64_t pictureHeight)
{
    if (!positive(viewWidth) || !positive(viewHeight) || pictureWidth <= 0 || pictureHeight <= 0)
        return std::nullopt;
    // The smaller ratio keeps both sides inside the view. A 1920 x 1080 picture in a 1000 x 800
    // view becomes 1000 x 562.5, with 118.75 points left above and below.
    const double scale = std::min(viewWidth / static_cast<double>(pictureWidth),
        viewHeight / static_cast<double>(pictureHeight));
    if (!positive(scale))
        return std::nullopt;
    const double width = scale * static_cast<double>(pictureWidth);
    const double height = scale * static_cast<double>(pictureHeight);
    return Box {(viewWidth - width) * 0.5, (viewHeight - height) * 0.5, width, height};
}

std::optional<StudioStage::Box> StudioStage::dragHandle(const Box& fitted, std::int64_t canvasWidth,
    std::int64_t canvasHeight, const LayoutSlot& slot)
{
    if (!usable(fitted) || canvasWidth <= 0 || canvasHeight <= 0 || slot.width <= 0 || slot.height <= 0)
        return std::nullopt;
    const auto cw = static_cast<double>(canvasWidth);
    const auto ch = static_cast<double>(canvasHeight);
    const double width = fitted.width * static_cast<double>(slot.width) / cw;
    const double height = fitted.height * static_cast<double>(slot.height) / ch;
    if (!positive(width) || !positive(height))
        return std::nullopt;
    return Box {fitted.x + fitted.width * static_cast<double>(slot.x) / cw,
        fitted.y + fitted.height * static_cast<double>(slot.y) / ch, width, height};
}

std::optional<StudioStage::Box> StudioStage::resizeHandle(const Box& fitted, std::int64_t canvasWidth,
    std::int64_t canvasHeight, const LayoutSlot& slot, BubbleShape shape, std::int64_t sourceWidth,
    std::int64_t sourceHeight)
{
    const auto grip = BubbleSize::resizeGrip(slot, shape, sourceWidth, sourceHeight, canvasWidth, canvasHeight);
    if (!grip || canvasWidth <= 0 || canvasHeight <= 0)
        return std::nullopt;
    const LayoutSlot host = gripHost(slot, shape, sourceWidth, sourceHeight);
    if (!usable(fitted) || host.width <= 0 || host.height <= 0)
        return std::nullopt;
    const double across = fitted.width / static_cast<double>(canvasWidth);
    const double down = fitted.height / static_cast<double>(canvasHeight);
    const double hostWidth = across * static_cast<double>(host.width);
    const double hostHeight = down * static_cast<double>(host.height);
    if (!positive(hostWidth) || !positive(hostHeight))
        return std::nullopt;
    // The cap comes after the floor, so the covered part wins when it is smaller than the floor. A
    // side scaled to 8 points grows to 12, but over a part only 10 points wide it stays at 10.
    const double width = std::min(std::max(across * static_cast<double>(grip->width), resizeFloor), hostWidth);
    const double height = std::min(std::max(down * static_cast<double>(grip->height), resizeFloor), hostHeight);
    const double hostX = fitted.x + across * static_cast<double>(host.x);
    const double hostY = fitted.y + down * static_cast<double>(host.y);
    // A grip that ends short of the host's far edge belongs to the near side and starts there.
    // Otherwise the handle is placed back from the far edge by its final size, so any growth from
    // the floor goes inward.
    const double x = grip->x + grip->width < host.x + host.width ? hostX : hostX + hostWidth - width;
    const double y = grip->y + grip->height < host.y + host.height ? hostY : hostY + hostHeight - height;
    return Box {x, y, width, height};
}

} // namespace ostrel
