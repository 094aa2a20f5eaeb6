// One recorded file of a project session as the take row keeps it: its role in the session, its
// file and the session's start. Part of the library view, so it holds no more than a value.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel {

struct StudioTrack {
    std::string id; // unique within one take
    std::string role; // "camera", "screen", "mic" or "composite"
    std::string path;
    std::string cameraID; // for a camera track
    std::uint64_t startedUnixMS = 0;
    std::int64_t syncOffsetMS = 0;
    bool operator==(const StudioTrack&) const = default;
};

} // namespace ostrel
