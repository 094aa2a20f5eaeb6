// The undo and redo histories of a take: "<stem>.edit-undo.json" and "<stem>.edit-redo.json"
// beside the movie, JSON arrays of {"timeline", "editor"} snapshots, oldest first, at most 20.
// Every edit records the documents as they were before it and forgets what could be redone;
// undo and redo move one snapshot between the two lists and put its documents back, keeping the
// take's sequence and (once the editor holds a timeline) its transcript as they are now.
//
// Everything here runs with the take's gate held. Readers never fail; writers throw the file's
// error, and steps already done stay done.
#pragma once

#include "Takes/TakeEditor.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

namespace TakeEditor {

inline constexpr std::size_t historyLimit = 20;

// The snapshots of a history file; empty when it is missing, damaged, not an array, or any
// element is refused.
[[nodiscard]] std::vector<UndoSnap> readHistory(const std::filesystem::path& file, const FileManager& fileManager);

// Writes a history file whole, atomically; an empty list as [].
void writeHistory(const std::filesystem::path& file, const std::vector<UndoSnap>& snaps, FileManager& fileManager);
void writeUndo(const std::filesystem::path& video, const std::vector<UndoSnap>& snaps, FileManager& fileManager);

// Appends the documents before an edit to the undo list (dropping the oldest past 20), then
// empties the redo list.
void remember(const std::filesystem::path& video, const TimelineDocument& timeline, const EditorDoc& doc,
    FileManager& fileManager);

// "undo" or "redo": moves the newest snapshot of one list to the other and saves its documents
// (through the clean-cut writer when either side holds clean cuts). Throws EditorError
// "nothing to undo" / "nothing to redo" for an empty list. Answers the restored pair.
[[nodiscard]] LoadedPair stepHistory(const std::filesystem::path& video, std::string_view action, std::uint64_t durationMs,
    FileManager& fileManager);

} // namespace TakeEditor
} // namespace ostrel
