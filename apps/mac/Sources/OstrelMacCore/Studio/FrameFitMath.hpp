// The windows of a source picture that the frame fit cuts: to a fixed 16:9 or 9:16 aspect, and to
// a slot's aspect (the fill crop). Pure; nothing fails; the compositor calls them on its capture
// queues.
#pragma once

#include "Studio/FramePicture.hpp"
#include "Studio/FrameWindow.hpp"

#include <cstdint>

namespace ostrel::FrameFitMath {

// The largest window of the aspect inside the source, sides rounded down to even, centred or at
// the anchor's edge; the whole source for `source` or a source without pixels.
[[nodiscard]] FrameWindow aspectWindow(std::int64_t sourceWidth, std::int64_t sourceHeight, FillAspect aspect,
    FillCrop anchor);

// The largest window of the slot's aspect inside the source, centred, or at the left (top) edge
// when the anchor says so; not rounded to even.
[[nodiscard]] FrameWindow slotWindow(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t slotWidth,
    std::int64_t slotHeight, FillCrop anchor);

} // namespace ostrel::FrameFitMath
