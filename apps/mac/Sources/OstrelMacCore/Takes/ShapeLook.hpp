// The camera look inside one camera-bubble segment, as the timeline document and the bubble track
// store it. parse() throws EditorError("damaged") for anything but the full twelve-key object.
// A plain value; any thread.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

struct ShapeLook {
    double size = 0.22;
    double crop = 1.0;
    double scale = 1.0;
    double panX = 0.0;
    double panY = 0.0;
    double radius = 0.22; // corner radius
    double feather = 0.0;
    double featherOpacity = 1.0;
    double edge = 0.35;
    double threshold = 0.45;
    bool border = false;
    bool shadow = false;

    // The look of segments written before looks were stored.
    [[nodiscard]] static ShapeLook historical() { return {}; }

    [[nodiscard]] nlohmann::json json() const;
    // All twelve keys required; numbers finite and never Booleans, the two flags Booleans.
    [[nodiscard]] static ShapeLook parse(const nlohmann::json& value);

    bool operator==(const ShapeLook&) const = default;
};

} // namespace ostrel
