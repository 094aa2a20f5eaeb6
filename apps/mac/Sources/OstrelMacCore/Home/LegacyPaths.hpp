// Where everything lives: the data folder `.ostrel` inside the home folder, its well-known files,
// and the recording folder (the library root) that settings.json names. A plain value; only
// settingsText() reads a file, through the one stored-file reader.
#pragma once

#include "Home/HomeFiles.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;

struct LegacyPaths {
    std::filesystem::path home; // the folder that holds the data folder

    [[nodiscard]] std::filesystem::path dotOstrel() const { return home / HomeFiles::dataFolder; }
    [[nodiscard]] std::filesystem::path settingsFile() const { return dotOstrel() / HomeFiles::settings; }
    [[nodiscard]] std::filesystem::path studioStateFile() const { return dotOstrel() / HomeFiles::studioState; }
    [[nodiscard]] std::filesystem::path streamPresetsFile() const { return dotOstrel() / HomeFiles::streamPresets; }
    [[nodiscard]] std::filesystem::path liveEndpointFile() const { return dotOstrel() / HomeFiles::liveEndpoint; }
    [[nodiscard]] std::filesystem::path logFile() const { return dotOstrel() / HomeFiles::logFolder / HomeFiles::log; }

    // The recording folder for a text of settings.json (none: no file, or it could not be read).
    // Only a JSON string under "folder" counts, trimmed; anything else gives the data folder.
    // Never fails.
    [[nodiscard]] std::filesystem::path recordingFolder(const std::optional<std::string>& settingsText) const;
    [[nodiscard]] std::filesystem::path catalogFile(const std::optional<std::string>& settingsText) const;
    // The text of settings.json for the two above: none when it is missing, unreadable or larger
    // than any stored file (StoredFile). Never throws.
    [[nodiscard]] std::optional<std::string> settingsText(const FileManager& fileManager) const;

    // OSTREL_HOME when the environment holds it and it is not empty (not trimmed), else `fallback`.
    [[nodiscard]] static std::filesystem::path homeFolder(const std::map<std::string, std::string>& environment,
        const std::filesystem::path& fallback);

    bool operator==(const LegacyPaths&) const = default;
};

} // namespace ostrel
