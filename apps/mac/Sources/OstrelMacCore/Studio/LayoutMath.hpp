// The slot rectangles of every studio layout for one program frame: the screen, the camera and
// the second camera, with the picture-in-picture bubble sized, placed, pulled in from corners and
// dropped when too little of it is visible.
//
// Pure and allocation-free; nothing fails (sizes below the minimums give absent slots). The
// compositor calls it for every frame on its capture queues, under its own lock.
#pragma once

#include "Studio/LayoutFrames.hpp"
#include "Studio/StudioLayout.hpp"
#include "Takes/BubbleShape.hpp"

#include <cstdint>
#include <optional>

namespace ostrel::LayoutMath {

// smart is pip with a camera and full without; custom is pip; every other layout is itself.
[[nodiscard]] StudioLayout effective(StudioLayout layout, bool hasCamera);

// bubbleX/bubbleY are relative to the free room (values past 0 ... 1 push the bubble past the
// edge), bubbleSize is a fraction of the canvas width (0.12 ... 0.60, or 0.02 ... 1 with
// keepFraction), bubbleSpan a width in pixels that replaces it, bubbleRadius the rounded square's
// corner fraction. These matter only for picture in picture. In picture in picture the camera slot
// may stick out past the canvas; consumers clip it.
[[nodiscard]] LayoutFrames frames(StudioLayout layout, std::int64_t canvasWidth, std::int64_t canvasHeight,
    std::int64_t cameraWidth, std::int64_t cameraHeight, bool hasCamera, double bubbleX, double bubbleY,
    double bubbleSize, BubbleShape bubbleShape, bool keepFraction, std::optional<std::int64_t> bubbleSpan,
    double bubbleRadius);

} // namespace ostrel::LayoutMath
