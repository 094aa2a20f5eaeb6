// record-pace.json in the data folder: "fps" (30 or 60) and "highQuality". The legacy
// studio-live.json of the recording folder ("fps", "high_quality") is read when the file gives no
// pace, and never written.
//
// load never fails; save returns a message and never overwrites a damaged file. Main thread.
#pragma once

#include "Studio/RecordPace.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class FileManager;

namespace RecordPaceStore {

[[nodiscard]] std::filesystem::path file(const std::filesystem::path& home);
// The pace is locked while a recording or a live session runs.
[[nodiscard]] bool allowsChange(bool recording, bool publishing);
[[nodiscard]] RecordPace load(const std::filesystem::path& home, const FileManager& fileManager);
// None on success; "The frame rate file is damaged. It was left alone.", "The frame rate could
// not be saved." or the system's description.
[[nodiscard]] std::optional<std::string> save(const RecordPace& pace, const std::filesystem::path& home,
    FileManager& fileManager);

} // namespace RecordPaceStore
} // namespace ostrel
