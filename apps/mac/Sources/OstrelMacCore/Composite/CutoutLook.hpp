// How the camera picture is cut out and framed: the person cutout and its edge, the outline around
// the bubble, the drop shadow and the camera background. A plain value; any thread.
#pragma once

#include "Composite/CameraBackground.hpp"

#include <string>

namespace ostrel {

struct CutoutLook {
    bool cutout = false;
    double feather = 0;
    double featherOpacity = 1;
    double edge = 0.35;
    double threshold = 0.45;
    bool border = false;
    bool shadow = false;
    std::string outlineColor = "#FFFFFF";
    double outlineWidth = 0; // 0: automatic
    CameraBackground background;

    bool operator==(const CutoutLook&) const = default;
};

} // namespace ostrel
