// The recording folder (the library root) as the pages that list takes find it: settings.json of
// the studio's home names it, and without a readable file it is the data folder. Read on the
// caller's thread (one small file); never throws.
#pragma once

#include <filesystem>

namespace ostrel {

class FileManager;

namespace RecordingFolder {

// For the studio's home (SourceBoard::defaultHome(): OSTREL_HOME, else the user's home).
[[nodiscard]] std::filesystem::path current(const FileManager& fileManager);
// For a given home folder.
[[nodiscard]] std::filesystem::path of(const std::filesystem::path& home, const FileManager& fileManager);

} // namespace RecordingFolder
} // namespace ostrel
