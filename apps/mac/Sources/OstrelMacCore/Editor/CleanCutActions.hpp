// Clean cut on a take: find proposals and store them in the take's timeline, apply chosen ones by
// cutting their ranges out of the kept clips, restore applied cuts, dismiss proposals. Every
// action runs under the take's gate, records an undo entry and writes both side files (merged, so
// capture-time keys survive) only when the timeline really changed.
#pragma once

#include "Editor/EditorCommand.hpp"
#include "Takes/CleanCutSpan.hpp"
#include "Takes/TranscriptStatus.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;
struct EditorDoc;
struct TimelineDocument;

// The result of every clean-cut action.
struct CleanCutWrite {
    std::vector<CleanCutSpan> spans;
    TranscriptStatus transcript;
    EditorView view;
    bool usedAudioLevels = false; // only "cleancut.find" with levels read
    std::vector<std::string> skipped; // ids "cleancut.apply" did not apply

    bool operator==(const CleanCutWrite&) const = default;
};

namespace TakeEditor {

// "cleancut.find", "cleancut.apply", "cleancut.restore", "cleancut.restoreall", "cleancut.dismiss"
// (any case). Throws EditorError "that take is not on disk", a damage notice of either side file,
// "unknown clean cut action: <word>", a clip refusal, or a write error. A find over a transcript
// that is not ready writes nothing and carries the speech outcome as its note.
[[nodiscard]] CleanCutWrite cleanCut(const std::filesystem::path& video, const std::string& action,
    const CleanCutOptions& options, const std::vector<std::string>& ids, std::uint64_t durationMs, FileManager& fileManager);
// The same with the gate held and the action already lowercased.
[[nodiscard]] CleanCutWrite cleanCutLocked(const std::filesystem::path& video, const std::string& action,
    const CleanCutOptions& options, const std::vector<std::string>& ids, std::uint64_t durationMs, FileManager& fileManager);

// The take's stored spans, read without the gate.
[[nodiscard]] std::vector<CleanCutSpan> cleanCuts(const std::filesystem::path& video, const FileManager& fileManager);

// The clips with the restored pieces joined back in, cut at the user's own split points, under
// the ids they had before the cut wherever they can.
[[nodiscard]] std::vector<TimelineClip> restoredClips(const TimelineDocument& timeline, const EditorDoc& doc,
    const std::vector<TimelineClip>& pieces);

} // namespace TakeEditor
} // namespace ostrel
