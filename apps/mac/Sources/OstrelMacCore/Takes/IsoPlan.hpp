// The per-source files of a project session: how each source's file is named in the session folder
// (its id made safe for a file name, unique within the session, with the extension of its kind),
// and the session manifest "session.json" that lists them, written once the session is finished
// and read back by every search for takes so that a per-source file is never taken for a take.
//
// The readers never fail: a missing, unreadable or damaged manifest lists nothing. writeSession()
// throws the file system's error (std::filesystem::filesystem_error) or the serializer's
// (nlohmann::json::exception). Stateless; any thread.
#pragma once

#include "Takes/CanonicalPaths.hpp"
#include "Takes/IsoSource.hpp"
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

// One track per source, in order: the file "<stem>.<extension>" in `folder`, the stems unique
// across the session whatever the extension, the label shown(label, kind). None when any kind has
// no file type; an empty list for no sources.
[[nodiscard]] std::optional<std::vector<IsoTrack>> tracks(const std::filesystem::path& folder,
    const std::vector<IsoSource>& sources);
// A track for a source added during the session, named so that it meets none of the existing
// tracks' stems; none for a kind without a file type.
[[nodiscard]] std::optional<IsoTrack> extraTrack(const std::filesystem::path& folder, const IsoSource& source,
    const std::vector<IsoTrack>& existing);

// Each user-perceived character that is not an ASCII letter or digit, "-" or "_" becomes one "_";
// "track" for empty text.
[[nodiscard]] std::string sanitize(std::string_view id);
// The stem, else the stem with "-2", "-3", … : the first not in `used` (exact comparison); it is
// added to `used`.
[[nodiscard]] std::string unique(const std::string& stem, std::set<std::string>& used);
// "mp4" for "display" and "camera", "m4a" for "microphone" and "audio"; none for any other kind.
[[nodiscard]] std::optional<std::string> fileExtension(std::string_view kind);
// The label trimmed of white space and line breaks, or the fallback when nothing is left.
[[nodiscard]] std::string shown(std::string_view label, std::string_view fallback);

// Writes "session.json" in the folder (made when missing): {"started_unix_ms", "tracks": [{"kind",
// "label", "path", "source_id"}]}, pretty-printed with sorted keys, atomically, replacing any older
// manifest; returns its path. Throws on failure, leaving an older manifest whole.
std::filesystem::path writeSession(const std::filesystem::path& folder, std::uint64_t startedUnixMs,
    const std::vector<IsoTrack>& tracks, FileManager& fileManager);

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

// Trimmed, symbolic links resolved and "." and ".." removed; empty text for a blank path. A pass
// over many paths shares the folders it resolved in `resolved`.
[[nodiscard]] std::string canonical(std::string_view path);
[[nodiscard]] std::string canonical(std::string_view path, CanonicalPaths& resolved);

// True when the file is one of the per-source files the manifest in its own folder lists.
[[nodiscard]] bool isSourceMovie(std::string_view path, const FileManager& fileManager);
[[nodiscard]] bool isSourceMovie(std::string_view path, const FileManager& fileManager, CanonicalPaths& resolved);

} // namespace IsoPlan
} // namespace ostrel
