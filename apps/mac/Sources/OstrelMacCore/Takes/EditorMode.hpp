// How the editor adds a take to an edit: "multi" places it on a layer at the placement time,
// "sequence" appends it. Read from {home}/.ostrel/editor-mode.txt, which nothing in the studio
// writes. Reading never fails. Stateless.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class FileManager;

namespace EditorMode {

// The trimmed token, or none when the file is missing, unreadable or blank.
[[nodiscard]] std::optional<std::string> load(const std::filesystem::path& home, const FileManager& fileManager);
// "sequence" or "single" give "sequence"; anything else, or none, "multi".
[[nodiscard]] std::string resolved(const std::optional<std::string>& token);

} // namespace EditorMode
} // namespace ostrel
