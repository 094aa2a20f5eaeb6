// codec.json in the data folder: the recording codec under "codec" ("h264" or "hevc").
//
// load never fails; save returns a message and never overwrites a damaged file. Main thread.
#pragma once

#include "Studio/RecordCodec.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class FileManager;

namespace RecordCodecStore {

[[nodiscard]] std::filesystem::path file(const std::filesystem::path& home);
// Only a recording locks the codec; a live session alone does not.
[[nodiscard]] bool allowsChange(bool recording);
[[nodiscard]] RecordCodec load(const std::filesystem::path& home, const FileManager& fileManager);
// None on success; "The codec file is damaged. It was left alone.", "The codec could not be
// saved." or the system's description.
[[nodiscard]] std::optional<std::string> save(RecordCodec codec, const std::filesystem::path& home,
    FileManager& fileManager);

} // namespace RecordCodecStore
} // namespace ostrel
