// The studio stage's geometry between canvas pixels and view points: the box the program picture
// is shown in, and the boxes of the bubble's drag and resize handles over it. Pure; any thread.
#pragma once

#include "Studio/LayoutSlot.hpp"
#include "Takes/BubbleShape.hpp"

#include <cstdint>
#include <optional>

namespace ostrel::StudioStage {

struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Box&) const = default;
};

// The smallest side of a resize handle in view points, and the grip's side in canvas pixels.
inline constexpr double resizeFloor = 12.0;
inline constexpr double resizeCanvas = 16.0;

// The picture centred at the largest scale that fits; none for an empty view or picture.
[[nodiscard]] std::optional<Box> fitted(double viewWidth, double viewHeight, std::int64_t pictureWidth,
    std::int64_t pictureHeight);
// The bubble's slot mapped into the fitted box.
[[nodiscard]] std::optional<Box> dragHandle(const Box& fitted, std::int64_t canvasWidth, std::int64_t canvasHeight,
    const LayoutSlot& slot);
// The resize grip mapped into view points, at least resizeFloor and at most the covered part of
// the slot on each side, flush with that part's edge where the grip is.
[[nodiscard]] std::optional<Box> resizeHandle(const Box& fitted, std::int64_t canvasWidth, std::int64_t canvasHeight,
    const LayoutSlot& slot, BubbleShape shape, std::int64_t sourceWidth, std::int64_t sourceHeight);

} // namespace ostrel::StudioStage
