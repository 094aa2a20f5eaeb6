// std::filesystem::weakly_canonical() of many paths in one pass: each folder on the way is resolved
// once and shared, so that a path costs a look at its own last part, and none when the file
// manager answers from listings it already holds (ListedFiles). The answers are those of
// weakly_canonical() for the disk as it was at each first look, so one set serves one pass that
// moves nothing. Not for several threads at once.
#pragma once

#include "Support/Text.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ostrel {

class FileManager;

class CanonicalPaths {
public:
    // Each part is looked at on the real file system.
    CanonicalPaths() = default;
    // Each part is looked at through `fileManager`, which must outlive this.
    explicit CanonicalPaths(const FileManager& fileManager) : m_fileManager(&fileManager) {}

    // weakly_canonical(path), or none where it fails.
    [[nodiscard]] std::optional<std::filesystem::path> of(const std::filesystem::path& path);
    // The same as text, or null where it fails; good until the next call.
    [[nodiscard]] const std::string* textOf(std::string_view path);

private:
    [[nodiscard]] std::filesystem::file_type typeAt(const std::filesystem::path& path) const;

    const FileManager* m_fileManager = nullptr;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, std::optional<std::string>, Hash, std::equal_to<>> m_known;
    std::optional<std::string> m_whole; // the last path resolved whole, not kept
};

} // namespace ostrel
