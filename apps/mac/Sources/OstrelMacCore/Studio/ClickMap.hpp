// Where a pointer position lands in the recorded frame: through the output size, the fill window
// of the screen picture, the screen slot of the studio layout and the recorder's frame size. No
// value when the point is not visible there (cut away by a crop, or the screen not shown). Also the
// records the compositor builds for each pointer sample. Pure; any thread.
#pragma once

#include "Studio/FramePicture.hpp"
#include "Studio/LayoutSlot.hpp"
#include "Studio/StudioLayout.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// One pointer sample in global display points; bit j of `buttons` is button j held.
struct ClickPointer {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t buttons = 0;
    std::vector<std::string> keys; // newly pressed since the previous sample
    bool operator==(const ClickPointer&) const = default;
};

// A display, or the captured window's area: its frame in points and its size in pixels.
struct ClickDisplay {
    std::uint32_t id = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t pixelWidth = 0;
    std::uint32_t pixelHeight = 0;

    // Without pixel sizes the display has one pixel per point.
    [[nodiscard]] static ClickDisplay make(std::uint32_t id, std::int32_t x, std::int32_t y, std::uint32_t width,
        std::uint32_t height, std::optional<std::uint32_t> pixelWidth = std::nullopt,
        std::optional<std::uint32_t> pixelHeight = std::nullopt)
    {
        return {id, x, y, width, height, pixelWidth.value_or(width), pixelHeight.value_or(height)};
    }
    bool operator==(const ClickDisplay&) const = default;
};

struct ClickComposition {
    StudioLayout layout = StudioLayout::pip;
    bool hasCamera = false; // camera on, bubble shown and a camera frame present
    FramePicture picture;
};

namespace ClickMap {

// A point of a screen picture of pixelWidth x pixelHeight, in the frame the recorder writes
// (canvasWidth x canvasHeight; below 2 means the fitted program frame itself).
[[nodiscard]] std::optional<std::pair<std::int32_t, std::int32_t>> place(std::int64_t pixelX, std::int64_t pixelY,
    std::int64_t pixelWidth, std::int64_t pixelHeight, std::int64_t longEdge, const ClickComposition& composition,
    std::int64_t canvasWidth, std::int64_t canvasHeight);

// The source placed whole and centred in the slot, aspect kept.
[[nodiscard]] LayoutSlot fitPlacement(std::int64_t sourceWidth, std::int64_t sourceHeight, const LayoutSlot& slot);

} // namespace ClickMap
} // namespace ostrel
