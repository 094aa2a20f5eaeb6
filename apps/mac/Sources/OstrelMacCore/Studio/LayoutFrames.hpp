// The slots of one program frame; an absent slot means that source is not drawn. The compositor
// draws the screen, then the camera, then the second camera, so later slots lie on top.
#pragma once

#include "Studio/LayoutSlot.hpp"

#include <optional>

namespace ostrel {

struct LayoutFrames {
    std::optional<LayoutSlot> screen;
    std::optional<LayoutSlot> camera;
    std::optional<LayoutSlot> secondCamera;
    bool operator==(const LayoutFrames&) const = default;
};

} // namespace ostrel
