// A file that holds one word, such as the remembered record page or the editor's mode: its trimmed
// text. Stateless; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class FileManager;

namespace TokenFile {

// The trimmed text; none when the file is missing, unreadable or blank. Never throws.
[[nodiscard]] std::optional<std::string> load(const std::filesystem::path& path, const FileManager& fileManager);

} // namespace TokenFile
} // namespace ostrel
