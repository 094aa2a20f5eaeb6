// The per-source tracks of a project recording: which file holds the screen, each camera, the
// microphone and the composed movie, and when the session started. Built from the session
// manifest once the recording stopped and stored once in the composite take's catalog row
// ("tracks"), so the library knows the parts of the take.
//
// write() and the rule throw LibraryError ("a recording needs a path", "that take is not in the
// library", "a track needs an id", "a track id is used twice", "a track needs a file", "unknown
// track"); the desk operation also passes on the transaction's failures. Caller's thread.
#pragma once

#include "Library/StudioTrack.hpp"
#include "Takes/IsoPlan.hpp"
#include "Takes/IsoTrack.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;
struct LibraryView;

struct StudioCamera {
    std::string id;
    std::string role; // "primary" or "additional"
    std::string kind; // one of StudioTracks::kinds()
    std::string name;
    std::string deviceID;
    bool operator==(const StudioCamera&) const = default;
};

namespace StudioTracks {

[[nodiscard]] const std::vector<std::string>& kinds();

// One track per source with a file and a known kind, in order, then the composite ("studio")
// when its path is given; ids claimed from the source ids, made unique with "-2", "-3", ...
[[nodiscard]] std::vector<StudioTrack> recorded(std::string_view compositePath, std::uint64_t startedUnixMS,
    const std::vector<IsoTrack>& sources, const std::vector<StudioCamera>& cameras);

// Checks every track, then stores them as the row's "tracks"; nothing changes when a check fails.
void write(const std::vector<StudioTrack>& tracks, nlohmann::json& row);
// The row's "tracks" as stored, in order; elements that are not objects or have no file are left
// out, and a value of the wrong type reads as empty (0 for a number).
[[nodiscard]] std::vector<StudioTrack> read(const nlohmann::json& row);

// The object elements of a list value; nothing for anything else.
[[nodiscard]] std::vector<nlohmann::json> rows(const nlohmann::json* value);
// A text value trimmed; none when it is not a text or nothing is left.
[[nodiscard]] std::optional<std::string> text(const nlohmann::json* value);
// A camera row of a project; none when its id, role or kind is missing or not one of the known.
[[nodiscard]] std::optional<StudioCamera> camera(const nlohmann::json& row);
// The camera id of a camera source: the row that has its device ("camera-" dropped) or its id,
// else the device part itself.
[[nodiscard]] std::string matchedCameraID(std::string_view sourceID, const std::vector<StudioCamera>& cameras);

} // namespace StudioTracks

namespace LibraryRules {
// Attaches the tracks of the session to the composite take's row, once: a row that has "tracks"
// already, or a session without any present file, changes nothing. The cameras come from the
// project of the row, else from `folderProjectID` (the id in the session folder's project.json).
void attachRecordingTracks(nlohmann::json& catalog, std::string_view compositePath, std::uint64_t startedUnixMs,
    const std::vector<IsoTrack>& sources, const std::optional<std::string>& folderProjectID,
    const FileManager& fileManager);
} // namespace LibraryRules

namespace LibraryDesk {
// `session` is the session manifest beside the composite as the caller read it
// (IsoPlan::readSession) and `folderProjectID` the id of the folder's project.json
// (CaptureDesk::projectID); without a session, the read-only view.
LibraryView attachRecordingTracks(const LegacyPaths& paths, std::string_view compositePath,
    const std::optional<IsoPlan::Session>& session, const std::optional<std::string>& folderProjectID,
    FileManager& fileManager);
} // namespace LibraryDesk

} // namespace ostrel
