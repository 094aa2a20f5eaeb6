// The read-only status snapshot of the data folder and the library that LibraryReader::load
// builds: the settings that matter to a status view, the stream status of the older `studio.json`,
// the live destinations with their credentials removed, the catalog's projects and presets, the
// project sessions under the recording folder, and one line per file that could not be used.
#pragma once

#include "Library/StreamDestination.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel {

struct NamedSummary {
    std::string id;
    std::string name;
    bool operator==(const NamedSummary&) const = default;
};

struct SessionFile {
    std::filesystem::path directory;
    std::string id;
    std::string name;
    std::string layout;
    bool operator==(const SessionFile&) const = default;
};

struct LibrarySnapshot {
    std::filesystem::path recordingFolder;
    bool settingsFound = false;
    bool cloudEnabled = false;
    std::string defaultLayout;
    bool cameraOverlay = true;
    std::string scene = "screen";
    std::string layout = "pip";
    std::string stream = "stopped";
    bool reconnecting = false;
    std::int64_t retries = 0;
    std::vector<StreamDestination> streamDestinations;
    std::string currentProjectID;
    std::vector<NamedSummary> projects;
    std::vector<NamedSummary> studioPresets;
    std::string activePresetID;
    std::vector<SessionFile> sessions;
    std::vector<std::string> problems;
    bool operator==(const LibrarySnapshot&) const = default;
};

} // namespace ostrel
