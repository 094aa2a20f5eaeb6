/*
 * Assembles what the editor page shows from the timeline, the editor document and the undo file,
 * without changing any of them.
 */
#include "Editor/EditorCommand.hpp"

#include "Editor/EditHistory.hpp"
#include "Takes/TakePaths.hpp"

#include <algorithm>

namespace ostrel {

EditorView TakeEditor::view(const std::filesystem::path& video, const TimelineDocument& timeline, const EditorDoc& doc,
    const std::string& note, const FileManager& fileManager)
{
    EditorView result;
    result.project = doc.project;
    result.path = video.string();
    result.durationMs = timeline.durationMs;
    result.playheadMs = doc.playheadMs;
    for (const auto& track : timeline.tracks) {
        // Hidden state lives in the editor document as a list of track ids, so it is matched to
        // the timeline's tracks here.
        const bool hidden = std::find(doc.hidden.begin(), doc.hidden.end(), track.id) != doc.hidden.end();
        result.tracks.push_back({track.id, track.label, track.kind, track.path, hidden});
    }
    result.clips = timeline.clips;
    result.removed = doc.removed;
    result.bubbles = timeline.bubbles;
    result.captions = static_cast<int>(std::count_if(timeline.graphics.begin(), timeline.graphics.end(),
        [](const auto& graphic) { return graphic.kind == "caption"; }));
    // The count is read from disk at this moment, so a view built after remember() includes the
    // step just recorded.
    result.undo = static_cast<int>(readHistory(TakePaths::sibling(video, "edit-undo.json"), fileManager).size());
    result.note = note;
    if (timeline.transcript.cues.empty())
        result.captionNote = std::string(captionsWaitForTranscript);
    return result;
}

} // namespace ostrel
