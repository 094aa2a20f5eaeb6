// The multi-take sequences kept in the editor documents of their owning takes, as far as moved
// takes concern them: after takes moved, the sequences follow. Stateless; caller's thread.
#pragma once

#include "Takes/TakeLayout.hpp"

#include <filesystem>
#include <vector>

namespace ostrel {

class FileManager;

namespace EditSequence {

// Rewrites the take paths (and clip sources) of every sequence under `root` that the moves name;
// returns the owning takes whose document changed. Unreadable or damaged documents are skipped.
[[nodiscard]] std::vector<std::filesystem::path> followMoves(const std::vector<TakeLayout::Move>& moves,
    const std::filesystem::path& root, FileManager& fileManager);

} // namespace EditSequence
} // namespace ostrel
