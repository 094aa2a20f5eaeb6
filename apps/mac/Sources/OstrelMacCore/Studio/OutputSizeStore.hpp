// output-size.json in the data folder: the presenter's OutputPick under "longEdge". The legacy
// studio-live.json of the recording folder ("output_long_edge") is read when the file gives
// nothing, and never written.
//
// load never fails; save returns a message and never overwrites a damaged file. Main thread.
#pragma once

#include "Studio/OutputPick.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class FileManager;

namespace OutputSizeStore {

[[nodiscard]] std::filesystem::path file(const std::filesystem::path& home);
// studio-live.json in the recording folder that settings.json names now.
[[nodiscard]] std::filesystem::path studioLive(const std::filesystem::path& home, const FileManager& fileManager);

// The choice is locked while a recording or a live session runs.
[[nodiscard]] bool allowsChange(bool recording, bool publishing);

[[nodiscard]] OutputPick load(const std::filesystem::path& home, const FileManager& fileManager);
// None on success; "The output size file is damaged. It was left alone.", "The output size could
// not be saved." or the system's description.
[[nodiscard]] std::optional<std::string> save(OutputPick pick, const std::filesystem::path& home,
    FileManager& fileManager);

} // namespace OutputSizeStore
} // namespace ostrel
