// Custom names of displays or windows in a small JSON file {"names": {key: name}}; the caller picks
// the file and the key. A save rewrites the whole file and keeps every other key; a file that
// cannot be read is never replaced. Readers never fail. Main thread; no state, no lock.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;

namespace NameBook {

inline constexpr std::size_t maxLength = 80;

// Line feeds, carriage returns and tabs become spaces; then the ends are trimmed.
[[nodiscard]] std::string cleaned(std::string_view name);

[[nodiscard]] std::map<std::string, std::string> names(const std::filesystem::path& at, const FileManager& fileManager);
[[nodiscard]] std::map<std::string, std::string> names(std::string_view in);

// An empty (or blank) name removes the key.
[[nodiscard]] std::optional<std::string> save(std::string_view key, std::string_view name,
    const std::filesystem::path& to, FileManager& fileManager);

} // namespace NameBook
} // namespace ostrel
