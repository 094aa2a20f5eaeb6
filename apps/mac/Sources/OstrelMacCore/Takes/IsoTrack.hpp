// One per-source file of a project session, as the session manifest "session.json" lists it.
#pragma once

#include <string>

namespace ostrel {

struct IsoTrack {
    std::string sourceID;
    std::string label;
    std::string kind; // "display", "camera", "microphone" or "audio"
    std::string path; // absolute file-system path

    bool operator==(const IsoTrack&) const = default;
};

} // namespace ostrel
