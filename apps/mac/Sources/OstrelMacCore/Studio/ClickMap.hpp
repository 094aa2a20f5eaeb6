// Where a pointer position lands in the recorded frame: through the output size, the fill window
// of the screen picture, the screen slot of the studio layout and the recorder's frame size. No
// value when the point is not visible there (cut away by a crop, or the screen not shown). Pure;
// any thread.
#pragma once

#include "Studio/FramePicture.hpp"
#include "Studio/LayoutSlot.hpp"
#include "Studio/StudioLayout.hpp"

#include <cstdint>
#include <optional>
#include <utility>

namespace ostrel {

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
