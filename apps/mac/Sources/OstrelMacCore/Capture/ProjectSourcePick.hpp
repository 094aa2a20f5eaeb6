// One source the presenter picked for a project session: its kind, the identity of the device
// (a display or window id in decimal, a capture device's unique id, or "system" for the system
// sound) and the name shown. Plain value; any thread.
#pragma once

#include "Takes/IsoSource.hpp"
#include "Capture/ProjectSourceKind.hpp"

#include <string>

namespace ostrel {

struct ProjectSourcePick {
    // A new random UUID for picks the presenter or seeding makes; "display-7" and the like for
    // picks listed as available.
    std::string id;
    ProjectSourceKind kind = ProjectSourceKind::display;
    std::string deviceID;
    std::string label;

    // The per-source track: the id from the kind and the device ("window-812", "system-audio"),
    // never from the pick's own id; a window records as kind "display".
    [[nodiscard]] IsoSource isoSource() const;

    bool operator==(const ProjectSourcePick&) const = default;
};

} // namespace ostrel
