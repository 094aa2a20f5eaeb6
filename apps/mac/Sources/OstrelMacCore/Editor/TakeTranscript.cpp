/*
 * Writes a transcript into every timeline copy a take holds and keeps the caption graphics in line
 * with its cues. Both public writers take the take's gate, then call writeSidecarTranscript and
 * writeEditorTranscript in that order. Each of these loads its document, passes it through
 * applyTranscript and writes it back as JSON. applyTranscript either updates one graphic or
 * rebuilds them all, depending on whether it is given an index.
 */
#include "Editor/TakeTranscript.hpp"

#include "Editor/EditHistory.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/EditorError.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"
#include "Takes/CaptionTrack.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakeEditorDetail.hpp"
#include "Takes/TakeGates.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace fs = std::filesystem;

namespace ostrel {

static bool isCaption(const TimelineGraphic& graphic)
{
    return graphic.kind == "caption";
}

static TimelineGraphic captionGraphic(const TranscriptCue& cue, std::size_t position)
{
    // Ids count from 1, so the cue at position 0 becomes "caption-1". A cue that ends at or before
    // its start still gets 1 ms: one from 1200 to 1200 starts at 1200 and lasts 1.
    return {"caption-" + std::to_string(position + 1), "caption", cue.startMs,
        cue.endMs > cue.startMs ? cue.endMs - cue.startMs : 1, {{"text", cue.text}}};
}

static void rebuildCaptions(TimelineDocument& timeline)
{
    // The other graphics keep their order and the captions go after them. Dropping all old
    // captions first means none is left over when the new transcript has fewer cues.
    std::vector<TimelineGraphic> graphics;
    std::copy_if(timeline.graphics.begin(), timeline.graphics.end(), std::back_inserter(graphics),
        [](const auto& graphic) { return !isCaption(graphic); });
    for (std::size_t index = 0; index < timeline.transcript.cues.size(); ++index)
        graphics.push_back(captionGraphic(timeline.transcript.cues[index], index));
    timeline.graphics = std::move(graphics);
}

void TakeEditor::addCaptions(TimelineDocument& timeline)
{
    if (!timeline.transcript.cues.empty())
        rebuildCaptions(timeline);
}

void TakeEditor::syncCaptionGraphics(TimelineDocument& timeline)
{
    // With captions on the track and no cues left, the rebuild removes them all. addCaptions
    // differs here: without cues it leaves the graphics alone.
    if (std::any_of(timeline.graphics.begin(), timeline.graphics.end(), isCaption))
        rebuildCaptions(timeline);
}

void TakeEditor::applyCaptionGraphic(TimelineDocument& timeline, int index)
{
    const auto& cues = timeline.transcript.cues;
    // The sign is tested first, since a negative index cast to size_t would turn into a huge
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= cues.size())
        return;
    const auto id = "caption-" + std::to_string(index + 1);
    const auto found = std::find_if(timeline.graphics.begin(), timeline.graphics.end(),
        [&](const auto& graphic) { return graphic.id == id && isCaption(graphic); });
    if (found == timeline.graphics.end())
        return;
    const auto rebuilt = captionGraphic(cues[static_cast<std::size_t>(index)], static_cast<std::size_t>(index));
    // Only the text, start and length are replaced; the graphic keeps its place in the list and
    // its other bindings.
    found->bindings["text"] = rebuilt.bindings.at("text");
    found->startMs = rebuilt.startMs;
    found->durationMs = rebuilt.durationMs;
}

static void applyTranscript(TimelineDocument& timeline, const TranscriptStatus& transcript, std::optional<int> graphicIndex)
{
    // The transcript has to be in place first, because both caption steps read their cues from the
    // timeline.
    timeline.transcript = transcript;
    if (graphicIndex)
        TakeEditor::applyCaptionGraphic(timeline, *graphicIndex);
    else
        TakeEditor::syncCaptionGraphics(timeline);
}

TranscriptStatus TakeEditor::currentTranscript(const fs::path& video, const FileManager& fileManager)
{
    return savedTranscript(video, fileManager);
}

void TakeEditor::writeSidecarTranscript(const fs::path& video, const TranscriptStatus& transcript,
    std::optional<int> graphicIndex, FileManager& fileManager)
{
    const auto file = detail::timelineFile(video);
    const auto loaded = JSONFile::load(file, fileManager);
    TimelineDocument timeline;
    if (loaded.isMissing()) {
        // The new document holds the transcript but gets no caption graphics here, and its length
        // of 0 means unknown; loadPair fills that in when it opens the take.
        timeline = TimelineDocument::quick(video.string(), 0, transcript);
    } else if (auto parsed = detail::parsedDocument<TimelineDocument>(loaded)) {
        timeline = std::move(*parsed);
        applyTranscript(timeline, transcript, graphicIndex);
    } else {
        throw EditorError(damagedNotice(file));
    }
    AtomicFile::writeJSON(file, timeline.json(), fileManager);
}

static void applyToSnapshot(UndoSnap& snap, const TranscriptStatus& transcript, std::optional<int> graphicIndex)
{
    applyTranscript(snap.timeline, transcript, graphicIndex);
    // A snapshot can hold two timelines, its own and the one in its editor document. Both are
    // changed, or undo could bring the older words back through either.
    if (snap.editor.timeline)
        applyTranscript(*snap.editor.timeline, transcript, graphicIndex);
}

void TakeEditor::writeEditorTranscript(const fs::path& video, const TranscriptStatus& transcript,
    std::optional<int> graphicIndex, FileManager& fileManager)
{
    const auto file = detail::editorFile(video);
    if (!fileManager.exists(file))
        return;
    // Without a timeline copy the editor document has no transcript of its own, and
    // savedTranscript reads the timeline file instead.
    auto doc = readDoc(video, fileManager).doc;
    if (!doc.timeline)
        return;
    applyTranscript(*doc.timeline, transcript, graphicIndex);
    AtomicFile::writeJSON(file, doc.json(), fileManager);
    // Undo and redo snapshots are rewritten in place, with the same index rule as the document
    // itself.
    for (const auto* suffix : {"edit-undo.json", "edit-redo.json"}) {
        const auto history = TakePaths::sibling(video, suffix);
        auto snaps = readHistory(history, fileManager);
        for (auto& snap : snaps)
            applyToSnapshot(snap, transcript, graphicIndex);
        writeHistory(history, snaps, fileManager);
    }
}

void TakeEditor::storeTranscript(const fs::path& video, const TranscriptStatus& transcript, FileManager& fileManager)
{
    if (!isOnDisk(video, fileManager))
        throw EditorError(std::string(notOnDisk));
    TakeGates::shared().run(video, [&] {
        // The timeline file goes first because it is the one that can refuse as damaged; a throw
        // here leaves the editor copy and the histories untouched.
        writeSidecarTranscript(video, transcript, std::nullopt, fileManager);
        writeEditorTranscript(video, transcript, std::nullopt, fileManager);
    });
}

static const char* const notOnTrack = "that caption is not on the track";

TranscriptStatus TakeEditor::editCaptionLine(const fs::path& video, int first, int last, const std::string& text,
    FileManager& fileManager)
{
    if (!isOnDisk(video, fileManager))
        throw EditorError(std::string(notOnDisk));
    return TakeGates::shared().run(video, [&] {
        // The cues are read inside the gate, so first and last are checked against the same list
        // that is then rewritten. An empty transcript fails the check for any range.
        const auto cues = currentTranscript(video, fileManager).cues;
        if (first < 0 || last < first || static_cast<std::size_t>(last) >= cues.size())
            throw EditorError(notOnTrack);
        const TranscriptStatus edited{"ready", "", CaptionTrack::replacing(cues, first, last, trimmed(text))};
        // No index is passed, so all captions are rebuilt and their numbers follow the new cue
        // list even if its length changed.
        writeSidecarTranscript(video, edited, std::nullopt, fileManager);
        writeEditorTranscript(video, edited, std::nullopt, fileManager);
        return edited;
    });
}

} // namespace ostrel
