// Finds the take movies under a folder: every .mp4, .mov and .m4v down to seven folder levels
// below it, but not hidden entries, not the per-source files a session manifest lists and not the
// exports written beside takes ("<stem>-export.mp4"), in the file browser's name order. Each
// folder is walked once, however many links lead to it. Never fails: a folder that cannot be read
// contributes nothing.
// Stateless; walks the disk on the caller's thread.
#pragma once

#include "Takes/TakeFile.hpp"
#include "Takes/EditorPeek.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;

namespace TakeFinder {

// Sorted by file name (StandardOrder); equal names keep walk order (a folder's own movies first,
// then its sub-folders by name, depth first).
[[nodiscard]] std::vector<TakeFile> files(const std::filesystem::path& folder, const FileManager& fileManager);
// files() in two steps, for a caller that keeps only some of the movies: the movies in walk order,
// then any part of that list put in the order files() gives.
[[nodiscard]] std::vector<std::filesystem::path> walked(const std::filesystem::path& folder, const FileManager& fileManager);
// What a walk lists under a movie's name: the movies (plain files, pipes and devices, links to
// plain files), or, for the library, which names each one it cannot read, everything that stands
// there (also a folder, a link to a device, a folder or itself) but a link whose target is gone.
enum class Named { movies, everything };
// walked() as the movies' path texts, for a caller that makes paths only of the movies it keeps.
[[nodiscard]] std::vector<std::string> walkedTexts(const std::filesystem::path& folder, const FileManager& fileManager,
    Named named = Named::movies);
[[nodiscard]] std::vector<TakeFile> inFileOrder(std::vector<std::filesystem::path> movies);

// Sums one take up for the editor. `durationMs` (0 when the caller has none) becomes the
// documents' length. Never fails: a missing take gives the message "that take is not on disk".
[[nodiscard]] EditorPeek peek(const std::filesystem::path& video, std::uint64_t durationMs, const FileManager& fileManager);

} // namespace TakeFinder
} // namespace ostrel
