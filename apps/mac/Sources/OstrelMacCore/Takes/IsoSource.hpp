// The source of one per-source file of a project session, as the recording request lists it.
#pragma once

#include <string>

namespace ostrel {

struct IsoSource {
    // "display-<id>", "window-<id>", "camera-<id>", "microphone-<id>" or "system-audio".
    std::string id;
    // "display" (a display or a window), "camera", "microphone" or "audio" (the system sound).
    std::string kind;
    std::string label; // may be blank
    bool operator==(const IsoSource&) const = default;
};

} // namespace ostrel
