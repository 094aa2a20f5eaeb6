// std::filesystem::weakly_canonical() of many paths in one pass: each folder on the way is resolved
// once and shared, so that a path costs a look at its own last part. The answers are those of
// weakly_canonical() for the disk as it was at each first look, so one set serves one pass that
// moves nothing. Not for several threads at once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ostrel {

// True for an absolute path text without empty, "." or ".." parts and no slash at the end: one
// that lexically_normal() gives back unchanged, whose canonical form is its folder's joined with
// its name unless the name is a link.
[[nodiscard]] bool isPlainAbsolutePath(std::string_view text);

class CanonicalPaths {
public:
    // weakly_canonical(path), or none where it fails.
    [[nodiscard]] std::optional<std::filesystem::path> of(const std::filesystem::path& path);

private:
    std::unordered_map<std::string, std::optional<std::filesystem::path>> m_known;
};

} // namespace ostrel
