// The start's salvage with the project sessions a crash cut off. A killed session has its session
// movie and one file per source, all ".part", but no "session.json": that is written only when the
// session finishes. Without it the library would take the sources' movies for takes of their own
// and never learn the session's tracks. So before the parts are finished, each such session folder
// gets the manifest its finish would have written, rebuilt from the files there and the
// presenter's source list; once the movies are whole, the tracks are attached to the session
// movie's catalog row, as an orderly stop does.
//
// Blocking (it reads and writes whole movies): run it off the GUI thread. Never throws.
#pragma once

#include "Capture/ProjectSourcePick.hpp"
#include "Library/TakeSalvage.hpp"
#include "Takes/IsoTrack.hpp"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;

namespace SessionSalvage {

// The tracks of the per-source files in a session folder, finished or still ".part", in the order
// the picks plan them, then the others by name. A file the picks plan in that folder keeps its
// source's id, label and kind; another one whose name starts like a source id ("display-",
// "window-", "camera-", "microphone-", "system-audio") is a track of that kind named after its
// file; anything else in the folder is no source's file.
[[nodiscard]] std::vector<IsoTrack> tracks(const std::filesystem::path& folder,
    const std::vector<ProjectSourcePick>& picks, const FileManager& fileManager);

// The files a stopped session kept (their names, sorted: the session movie and each source's
// movie, finished or still ".part") when its manifest is missing; none when "session.json" is
// there, or for a folder that is no session's. Such a session is not whole: the start's salvage
// completes it.
[[nodiscard]] std::optional<std::vector<std::string>> unfinished(const std::filesystem::path& folder,
    const FileManager& fileManager);

struct Result {
    std::vector<TakeSalvage::Outcome> outcomes;
    // A manifest or a track list that could not be written: the error's own words, one per session.
    std::vector<std::string> problems;
};

// TakeSalvage::salvage(), with the manifest of every session folder (one holding "project.json")
// among the left parts that has none written first, and each such session's tracks attached to
// its movie once it is finished. A session whose movie was finished before `startedAt` but whose
// manifest could not be written (a full disk at its stop), among the projects or named by the
// recovery journal, is completed the same way. When `stop` is asked during the walk of the
// projects' folders, nothing is salvaged: the next start finds the same sessions.
[[nodiscard]] Result salvage(const LegacyPaths& paths, std::filesystem::file_time_type startedAt, FileManager& fileManager,
    const std::stop_token& stop = {});

// TakeSalvage::note() of the outcomes, then the problems, a line each.
[[nodiscard]] std::string note(const Result& result);

} // namespace SessionSalvage
} // namespace ostrel
