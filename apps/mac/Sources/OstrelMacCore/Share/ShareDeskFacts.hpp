// The facts of a take that no single file holds but a share needs: its title and duration (from
// the side file "<movie>.json", the studio catalog, and the movie itself), its content type, its
// size and modification time, and which take of the library is the newest. Readers only: every
// one answers an absent value for missing, unreadable or malformed input and never writes, except
// contentType and fileLength, which throw. Blocking file work on the calling thread; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class FileManager;
struct LegacyPaths;

namespace ShareDesk {

// The read-only side file "<movie file name>.json": "name" (string), "created_unix_ms" and
// "duration_ms" (non-negative integers). A key of another type is absent.
struct TakeSidecar {
    std::optional<std::string> name;
    std::optional<std::uint64_t> createdUnixMs;
    std::optional<std::uint64_t> durationMs;
    bool operator==(const TakeSidecar&) const = default;
};

struct ShareMeta {
    std::string title;
    std::optional<std::int64_t> durationSeconds;
    bool operator==(const ShareMeta&) const = default;
};

[[nodiscard]] TakeSidecar takeSidecar(const std::filesystem::path& movie, const FileManager& fileManager);

// The first non-blank trimmed "title" of a catalog row whose "path" is the movie's path exactly.
[[nodiscard]] std::optional<std::string> catalogTitle(const std::filesystem::path& movie, const LegacyPaths& paths,
    const FileManager& fileManager);

// The title is the trimmed display name unless it is empty or "Ostrel"; then the file stem, unless
// that is empty or "Ostrel"; then "Quick recording" followed by the UTC creation time
// "yyyy-MM-dd HH:mm" when one is known. The duration is the milliseconds rounded to whole
// seconds, at least 1; none for none or 0.
[[nodiscard]] ShareMeta shareMeta(std::string_view filename, const std::optional<std::string>& displayName,
    std::optional<std::uint64_t> createdUnixMs, std::optional<std::uint64_t> durationMs);

// shareMeta of the movie from its side file, catalog title, probed duration (for files over 1024
// bytes when the side file has none) and creation or modification time. A share's own non-empty
// title stands in for the side file's name and the catalog title; when the share gives its own
// duration, the movie is not probed for one.
[[nodiscard]] ShareMeta preparedMeta(const std::filesystem::path& movie, const LegacyPaths& paths,
    const FileManager& fileManager, const std::optional<std::string>& givenTitle = std::nullopt,
    bool givenDuration = false);

// Whether the movie is larger than 1024 bytes: a smaller file is probed for neither its duration
// nor a poster. False when its size cannot be read.
[[nodiscard]] bool probeable(const std::filesystem::path& movie, const FileManager& fileManager);

// "video/mp4", "video/quicktime", "video/webm" or "video/x-matroska" by the extension in any
// letter case. Throws ShareError "transport: share only accepts mp4, mov, webm, or mkv".
[[nodiscard]] std::string contentType(const std::filesystem::path& file);

// The path of the newest take (take record files, catalog rows, then the takes found on disk;
// trashed, discarded and per-source movies left out; the latest creation time wins, the first
// gathered on a tie); none for an empty library.
[[nodiscard]] std::optional<std::string> newestTake(const LegacyPaths& paths, const FileManager& fileManager);

// The file's size. Throws ShareError "io: could not read the take".
[[nodiscard]] std::uint64_t fileLength(const std::filesystem::path& file, const FileManager& fileManager);
// The modification time in milliseconds since 1970, rounded; 0 when it cannot be read.
[[nodiscard]] std::uint64_t modifiedMillis(const std::filesystem::path& file, const FileManager& fileManager);

} // namespace ShareDesk
} // namespace ostrel
