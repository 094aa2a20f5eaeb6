// The one entry through which the editor page changes a single take: it takes the take's gate,
// checks the take, normalizes the action word and routes it (clean cut, undo and redo, a typed
// instruction, the playhead and project, and the timeline edits), and answers the view of the
// take after the edit. Commands on one take run one after another; on different takes in parallel.
#pragma once

#include "Editor/EditorCommand.hpp"

#include <filesystem>

namespace ostrel {

class FileManager;

namespace TakeEditor {

// Throws EditorError with the refusal's sentence ("that take is not on disk", the damage notice
// of the editor document, "an edit needs an instruction", "unknown edit action: <word>", and those
// of the edits, the history, the planner and clean cut) or a write error. A refused edit writes
// nothing; only the undo entry of an edit whose save then fails stays.
[[nodiscard]] EditorView edit(const std::filesystem::path& video, const EditorCommand& command, FileManager& fileManager);
// The same with the gate held.
[[nodiscard]] EditorView editLocked(const std::filesystem::path& video, const EditorCommand& command, FileManager& fileManager);

} // namespace TakeEditor
} // namespace ostrel
