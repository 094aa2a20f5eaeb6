// The session manifest "session.json" of a project session folder, read back: the per-source files
// it lists, so that every search for takes can leave them out. The readers never fail: a missing,
// unreadable or damaged manifest lists nothing. Stateless; any thread.
#pragma once

#include "Takes/IsoTrack.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

namespace IsoPlan {

struct Session {
    std::uint64_t startedUnixMs = 0;
    std::vector<IsoTrack> tracks;

    bool operator==(const Session&) const = default;
};

// None when the manifest is missing, unreadable, not an object or has no "tracks" array; entries
// without a non-empty "path" text are skipped; a bad or absent start reads 0.
[[nodiscard]] std::optional<Session> readSession(const std::filesystem::path& folder, const FileManager& fileManager);

// The canonical paths of the per-source files the folder's manifest lists.
[[nodiscard]] std::set<std::string> sourcePaths(const std::filesystem::path& folder, const FileManager& fileManager);

// Trimmed, symbolic links resolved and "." and ".." removed; empty text for a blank path.
[[nodiscard]] std::string canonical(std::string_view path);

// True when the file is one of the per-source files the manifest in its own folder lists.
[[nodiscard]] bool isSourceMovie(std::string_view path, const FileManager& fileManager);

} // namespace IsoPlan
} // namespace ostrel
