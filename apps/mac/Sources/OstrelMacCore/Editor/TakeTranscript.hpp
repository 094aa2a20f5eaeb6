// A take's transcript and its caption graphics, kept in step across every copy of the take's
// documents: "<stem>.timeline.json", the timeline copy inside "<stem>.editor.json", and every
// snapshot of the undo and redo histories, so that no undo ever brings back an older transcript.
// Captions on the timeline are graphics of kind "caption", one per cue, "caption-<n>" by position;
// they appear only after the "captions" edit, and follow the cues from then on.
//
// The writers take the take's gate; the "…Transcript" steps and caption rules below them run
// under a gate their caller holds. A timeline file that is damaged or holds no timeline document
// is never replaced (it may hold the recorded clicks): the store is refused with
// "<file name> is damaged and was not replaced" before anything is written. Any thread.
#pragma once

#include "Takes/TimelineDocument.hpp"
#include "Takes/TranscriptStatus.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class FileManager;

namespace TakeEditor {

// The editor copy's transcript, else the timeline file's, else TranscriptStatus::unavailable().
[[nodiscard]] TranscriptStatus currentTranscript(const std::filesystem::path& video, const FileManager& fileManager);

// Stores a transcript: the timeline file (a missing one becomes the quick document), then the
// editor copy and both histories. Throws EditorError "that take is not on disk", the damage
// sentence of the timeline file, or a write error (writes already made stay).
void storeTranscript(const std::filesystem::path& video, const TranscriptStatus& transcript, FileManager& fileManager);

// Rewrites the cues first...last of one caption line to the words of `text` (CaptionTrack::replacing)
// and rebuilds the caption graphics. Throws EditorError "that take is not on disk", "that caption is
// not on the track", or what storing throws. Answers the new transcript.
TranscriptStatus editCaptionLine(const std::filesystem::path& video, int first, int last, const std::string& text,
    FileManager& fileManager);

// The "captions" edit: one caption graphic per cue in place of the old ones; nothing without cues.
void addCaptions(TimelineDocument& timeline);
// Rebuilds the caption graphics from the cues when the timeline shows captions at all.
void syncCaptionGraphics(TimelineDocument& timeline);
// Brings graphic "caption-<index+1>" in line with cue `index`; nothing when either is missing.
void applyCaptionGraphic(TimelineDocument& timeline, int index);

// The two writes of a store; `graphicIndex` set updates one graphic, else the captions are rebuilt.
void writeSidecarTranscript(const std::filesystem::path& video, const TranscriptStatus& transcript,
    std::optional<int> graphicIndex, FileManager& fileManager);
void writeEditorTranscript(const std::filesystem::path& video, const TranscriptStatus& transcript,
    std::optional<int> graphicIndex, FileManager& fileManager);

} // namespace TakeEditor
} // namespace ostrel
