/*
 * Carries a click from captured pixels to the recorded frame in the same order the picture is
 * built: output size, optional aspect window, layout slot, program frame, then recorder canvas.
 * place runs the whole chain, and at each stage width and height name the space that sx and sy are
 * currently in, so the stages cannot be reordered. Points cut away by a fill, or a layout without
 * the screen, end the chain with no value. fitPlacement and screenSlot supply the rectangles.
 */
#include "Studio/ClickMap.hpp"

#include "Studio/FrameFitMath.hpp"
#include "Studio/OutputSizeMath.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel {

// Clearing the lowest bit rounds down for negative values too: 7 becomes 6 and -3 becomes -4.
static std::int64_t even(std::int64_t value)
{
    return value & ~std::int64_t(1);
}

// Compares aspects by cross-multiplying, which avoids fractions. A 1920 x 1080 source in a 960 x
// 1080 slot is limited by width: the height becomes 960 * 1080 / 1920 = 540 and y moves down by
// 270. w and h must be above zero, as they divide.
LayoutSlot ClickMap::fitPlacement(std::int64_t w, std::int64_t h, const LayoutSlot& slot)
{
    const auto sw = slot.width;
    const auto sh = slot.height;
    if (sw * h < w * sh) {
        const auto ph = std::max<std::int64_t>(sw * h / w, 1);
        return {slot.x, slot.y + std::max<std::int64_t>(sh - ph, 0) / 2, sw, ph};
    }
    if (sw * h > w * sh) {
        const auto pw = std::max<std::int64_t>(w * sh / h, 1);
        return {slot.x + std::max<std::int64_t>(sw - pw, 0) / 2, slot.y, pw, sh};
    }
    return slot;
}

// The screen slot on a W x H canvas; none when the layout does not show the screen.
static std::optional<LayoutSlot> screenSlot(StudioLayout layout, bool hasCamera, std::int64_t width, std::int64_t height)
{
    const auto we = even(width);
    const auto he = even(height);
    const LayoutSlot whole{0, 0, we, he};
    StudioLayout::Case inUse = layout;
    if (inUse == StudioLayout::smart)
        inUse = hasCamera ? StudioLayout::pip : StudioLayout::full;
    if (inUse == StudioLayout::custom)
        inUse = StudioLayout::pip;
    // Too small to split into even parts, so one source takes everything.
    if (we < 4 || he < 4) {
        if (inUse == StudioLayout::fullCamera && hasCamera)
            return std::nullopt;
        return whole;
    }
    if (!hasCamera)
        return whole;
    // These rectangles equal the screen slots of LayoutMath::frames; change both together, or
    // clicks drift away from the drawn picture.
    switch (inUse) {
    case StudioLayout::pip:
    case StudioLayout::full:
    case StudioLayout::smart:
    case StudioLayout::custom:
        return whole;
    case StudioLayout::sideBySide:
        return LayoutSlot{0, 0, even(width / 2), he};
    case StudioLayout::fullCamera:
        return std::nullopt;
    case StudioLayout::threeWay:
        return LayoutSlot{0, 0, even(2 * we / 3), he};
    case StudioLayout::grid:
        return LayoutSlot{0, 0, even(width / 2), even(height / 2)};
    case StudioLayout::presenterSlides: {
        // For widths 4 and 6, 32 percent rounds down to 0 and the camera strip would vanish, so it
        // gets 2. At 1920 the screen starts at 614.
        const auto slotX = we < 7 ? 2 : even(we * 32 / 100);
        return LayoutSlot{slotX, 0, we - slotX, he};
    }
    }
    return whole;
}

static std::int32_t clamped(std::int64_t value, std::int64_t size)
{
    // Limiting to the 32-bit range first keeps the cast exact even when size is larger than that
    // range. An empty size gives 0.
    value = std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, std::max<std::int64_t>(size - 1, 0)));
}

std::optional<std::pair<std::int32_t, std::int32_t>> ClickMap::place(std::int64_t pixelX, std::int64_t pixelY,
    std::int64_t pixelWidth, std::int64_t pixelHeight, std::int64_t longEdge, const ClickComposition& composition,
    std::int64_t canvasWidth, std::int64_t canvasHeight)
{
    const auto output = OutputSizeMath::fit(pixelWidth, pixelHeight, longEdge);
    if (output.width < 1 || output.height < 1)
        return std::nullopt;
    // Multiplying before dividing keeps the precision: pixel 1000 of 2560 on a 1280 wide output is
    // 500. The lower limit of 1 prevents division by zero.
    auto sx = pixelX * output.width / std::max<std::int64_t>(pixelWidth, 1);
    auto sy = pixelY * output.height / std::max<std::int64_t>(pixelHeight, 1);
    auto width = output.width;
    auto height = output.height;
    const auto& picture = composition.picture;
    // The aspect window applies only to fill. A tall window on 1920 x 1080 is 606 wide and starts
    // at x 657, so a click at x 600 has no place in the result.
    if (picture.fit == FrameFit::fill && picture.aspect != FillAspect::source) {
        const auto window = FrameFitMath::aspectWindow(output.width, output.height, picture.aspect, picture.crop);
        if (sx < window.x || sy < window.y || sx >= window.x + window.width || sy >= window.y + window.height)
            return std::nullopt;
        // From here on the window is the whole picture, so the point and the size must both switch
        // to it.
        sx -= window.x;
        sy -= window.y;
        width = window.width;
        height = window.height;
    }
    // With both sides at least 2, every slot returned below has sides above zero, which the
    // divisions rely on.
    if (width < 2 || height < 2)
        return std::nullopt;
    const auto slot = screenSlot(composition.layout, composition.hasCamera, width, height);
    if (!slot)
        return std::nullopt;
    std::int64_t x = 0;
    std::int64_t y = 0;
    switch (picture.fit) {
    case FrameFit::fit: {
        const auto placed = fitPlacement(width, height, *slot);
        x = placed.x + sx * placed.width / width;
        y = placed.y + sy * placed.height / height;
        break;
    }
    case FrameFit::stretch:
        x = slot->x + sx * slot->width / width;
        // No slot offset is added to y, because every slot from screenSlot starts at y 0; a layout
        // that lowers the screen would need it here and in the fill case.
        y = sy * slot->height / height;
        break;
    case FrameFit::fill: {
        std::int64_t cx = 0;
        std::int64_t cy = 0;
        std::int64_t cw = width;
        std::int64_t ch = height;
        // The slot is narrower than the picture, so columns are cut. For a 960 x 1080 slot and a
        // 1920 x 1080 picture, cw is 960 and cx 480: sx 1000 lands at 520, while sx 300 is cut
        // away. Only the left anchor matters here, and only the top anchor when rows are cut.
        if (slot->width * height < width * slot->height) {
            cw = std::min(std::max<std::int64_t>(slot->width * height / slot->height, 1), width);
            cx = picture.crop == FillCrop::left ? 0 : std::max<std::int64_t>(width - cw, 0) / 2;
        } else if (slot->width * height > width * slot->height) {
            ch = std::min(std::max<std::int64_t>(width * slot->height / slot->width, 1), height);
            cy = picture.crop == FillCrop::top ? 0 : std::max<std::int64_t>(height - ch, 0) / 2;
        }
        if (sx < cx || sy < cy || sx >= cx + cw || sy >= cy + ch)
            return std::nullopt;
        x = slot->x + (sx - cx) * slot->width / cw;
        y = (sy - cy) * slot->height / ch;
        break;
    }
    }
    // An aspect window changes the size, so the program frame is fitted again from the current
    // width and height.
    const auto program = OutputSizeMath::fit(width, height, longEdge);
    if (program.width < 1 || program.height < 1)
        return std::nullopt;
    auto x1 = x * program.width / width;
    auto y1 = y * program.height / height;
    auto canvasW = canvasWidth;
    auto canvasH = canvasHeight;
    if (canvasWidth < 2 || canvasHeight < 2 || program.width < 2 || program.height < 2) {
        canvasW = program.width;
        canvasH = program.height;
    } else if (program.width != canvasWidth || program.height != canvasHeight) {
        // The program frame is scaled whole into the canvas and centred with even sizes and
        // offsets. For 1920 x 1080 in 1080 x 1080, dh is 606 and the offset 236, so y 540 becomes
        // 303 + 236 = 539.
        const double scale = std::min(static_cast<double>(canvasWidth) / program.width,
            static_cast<double>(canvasHeight) / program.height);
        const auto dw = std::min(canvasWidth, even(std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(scale * program.width)), 2)));
        const auto dh = std::min(canvasHeight, even(std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(scale * program.height)), 2)));
        x1 = x1 * dw / program.width + even((canvasWidth - dw) / 2);
        y1 = y1 * dh / program.height + even((canvasHeight - dh) / 2);
    }
    return std::pair{clamped(x1, canvasW), clamped(y1, canvasH)};
}

} // namespace ostrel
