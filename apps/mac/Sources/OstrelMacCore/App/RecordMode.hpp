// The record page a new window opens on ("quick", "studio" or "project"), remembered across
// launches in {home}/.ostrel/record-mode.txt. Reading never fails; saving answers its failure as
// text. Stateless; main thread by convention.
#pragma once

#include "App/ShellModel.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class FileManager;

namespace RecordMode {

// The trimmed token, or none when the file is missing, unreadable or blank.
[[nodiscard]] std::optional<std::string> load(const std::filesystem::path& home, const FileManager& fileManager);
// "studio" and "project" give their pages; anything else, or none, the Quick page.
[[nodiscard]] ShellSection resolved(const std::optional<std::string>& token);
// Writes the token of a record page; other pages write nothing. Answers the error's description,
// or the not-a-plain-file sentence for a pipe, link to a device or socket in the file's place,
// which is left as it is.
[[nodiscard]] std::optional<std::string> save(ShellSection section, const std::filesystem::path& home,
    FileManager& fileManager);

} // namespace RecordMode
} // namespace ostrel
