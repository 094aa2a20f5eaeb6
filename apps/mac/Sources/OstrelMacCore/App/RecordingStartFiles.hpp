// The file work of a recording start, run off the main thread in two steps. place() gives the take
// its place: the recording folder from the settings file, then a new take folder with room for the
// take's first bytes (quick) or a project folder with its project.json noted in the catalog
// (project); it touches nothing else, so a start never waits on a pass over the whole library. settle() then does what the start owes the
// library once the take records: the take-layout migration with the new take and the take under
// review left where they are, the recovery journal and the upload queue following its moves.
// Any thread; nothing throws.
#pragma once

#include "Home/LegacyPaths.hpp"
#include "Takes/CapturePhase.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class FileManager;

class RecordingStartFiles {
public:
    struct Request {
        CaptureKind kind = CaptureKind::quick;
        LegacyPaths paths;
        // The take under review or still recording: the migration must not move it.
        std::optional<std::filesystem::path> openTake;
        std::chrono::system_clock::time_point now;
    };

    // The take's movie, or why it has none in the system's words.
    struct Place {
        std::filesystem::path movie;
        std::string error;

        [[nodiscard]] bool placed() const { return error.empty(); }
    };

    RecordingStartFiles(Request request, FileManager& fileManager);

    [[nodiscard]] Place place() const;
    // True when the upload queue's paths were rewritten (its notification is then due).
    [[nodiscard]] bool settle(const std::filesystem::path& movie) const;

private:
    Request m_request;
    FileManager& m_files;
};

} // namespace ostrel
