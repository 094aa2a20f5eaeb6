// One span of the camera bubble in a take, shared by the timeline document and the bubble track
// file. parse() throws EditorError("damaged") for any refused value. A plain value; any thread.
#pragma once

#include "Takes/ShapeLook.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace ostrel {

struct BubbleSegment {
    std::string id;
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0; // exclusive
    double x = 0;
    double y = 0;
    double size = 0; // fraction of the picture width
    std::string shape;
    bool border = false;
    bool mirror = false;
    bool hidden = false;
    ShapeLook look;

    [[nodiscard]] nlohmann::json json() const;
    // "id", "start_ms", "end_ms", "x", "y", "size" and "shape" are required; an absent flag is
    // false but a null one is damaged; an absent or null "look" is ShapeLook::historical().
    [[nodiscard]] static BubbleSegment parse(const nlohmann::json& value);

    bool operator==(const BubbleSegment&) const = default;
};

} // namespace ostrel
