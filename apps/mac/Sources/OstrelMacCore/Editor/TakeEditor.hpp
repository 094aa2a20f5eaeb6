// The take editor's read of the transcript saved with a take, for the library's take cards.
// The editor's working timeline (inside `<stem>.editor.json`) wins over the recorded
// `<stem>.timeline.json`; a damaged side file counts as absent.
//
// Never fails; reads files on the caller's thread.
#pragma once

#include "Editor/TranscriptStatus.hpp"

#include <filesystem>

namespace ostrel {

class FileManager;

namespace TakeEditor {

// The transcript of the editor document's timeline copy when it has one (even without cues), else
// that of the timeline side file when it parses, else TranscriptStatus::unavailable().
[[nodiscard]] TranscriptStatus savedTranscript(const std::filesystem::path& video, const FileManager& fileManager);

} // namespace TakeEditor
} // namespace ostrel
