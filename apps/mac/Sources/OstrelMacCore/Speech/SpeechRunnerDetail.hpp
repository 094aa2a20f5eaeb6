// What the speech helper's run and the Whisper fallback share.
#pragma once

#include "Takes/TranscriptStatus.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;

namespace detail {

// A file stands at the path, following links (a folder or a dangling link is none).
[[nodiscard]] bool isProgramFile(const std::filesystem::path& path, const FileManager& fileManager);

// "<prefix><UUID>" under the temporary folder, created; none when it cannot be.
[[nodiscard]] std::optional<std::filesystem::path> makeWorkFolder(std::string_view prefix, FileManager& fileManager);
// Removes the work folder; a failure is ignored.
void removeWorkFolder(const std::filesystem::path& folder, FileManager& fileManager);

// The transcript a transcriber's output text holds: `unreadable` for no text, text that is not
// JSON or JSON that is not an object; "the transcriber did not return aligned words" for no cues.
[[nodiscard]] TranscriptStatus readCues(const std::optional<std::string>& text, const std::string& unreadable);

} // namespace detail
} // namespace ostrel
