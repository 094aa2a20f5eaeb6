// Sequences: editor documents that string several takes together. What the library needs of them:
// after filing moved takes on disk, every sequence under the recording folder points at the takes'
// new places.
//
// Never throws; a document that cannot be read or written is left as it is. Caller's thread.
#pragma once

#include "Capture/TakeLayout.hpp"

#include <filesystem>
#include <vector>

namespace ostrel {

class FileManager;

namespace EditSequence {

// Rewrites the take paths and clip sources of every sequence document ("<stem>.editor.json"
// beside a take under `root`, holding "takes" and "compositor") through the moves with status
// "moved" whose ends are non-empty and differ. Returns the takes whose documents changed.
std::vector<std::filesystem::path> followMoves(const std::vector<TakeLayout::Move>& moves,
    const std::filesystem::path& root, FileManager& fileManager);

} // namespace EditSequence
} // namespace ostrel
