// How the camera picture is cut out and framed: the person cutout with its edge ramp, the outline,
// the drop shadow and the camera background. A plain value; any thread.
#pragma once

#include "Composite/CameraBackground.hpp"

#include <string>

namespace ostrel {

struct CutoutLook {
    bool cutout = false;
    double feather = 0; // alpha blur radius in pixels: rounded, capped at 64, below 0.5 none
    double featherOpacity = 1; // 0 ... 1, multiplied into the gated mask; 1 when not finite
    double edge = 0.35; // width of the ramp around the threshold, in mask units, never below 0.02
    double threshold = 0.45; // mask level at the middle of the ramp
    bool border = false;
    bool shadow = false;
    std::string outlineColor = "#FFFFFF";
    double outlineWidth = 0;
    CameraBackground background;

    // The default look: everything off, the values above.
    [[nodiscard]] static CutoutLook plain() { return {}; }
    // True when the cutout, the border or the shadow is on, or a background is in force.
    [[nodiscard]] bool changesThePicture() const
    {
        return cutout || border || shadow || background.kind() != CameraBackground::Kind::off;
    }

    bool operator==(const CutoutLook&) const = default;
};

} // namespace ostrel
