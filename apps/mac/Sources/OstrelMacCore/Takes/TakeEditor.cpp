/*
 * Loads a take's editing state from the files beside its movie, fills the gaps and saves it as one
 * editor document. loadPair() prefers the timeline in that document, then the recorded timeline,
 * then a newly made one, and repairs the result in memory without writing. updateDoc() runs check,
 * load, edit and save inside the take's gate. Damage is reported as a notice text, and an empty
 * notice means nothing was found.
 */
#include "Takes/TakeEditor.hpp"

#include "Support/AtomicFile.hpp"
#include "Support/DamagedFileLog.hpp"
#include "Support/EditorError.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Takes/BubbleSidecar.hpp"
#include "Takes/MovieDuration.hpp"
#include "Takes/TakeEditorDetail.hpp"
#include "Takes/TakeGates.hpp"
#include "Takes/TakePaths.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace fs = std::filesystem;

namespace ostrel {

bool TakeEditor::isOnDisk(const fs::path& video, const FileManager& fileManager)
{
    return fileManager.exists(video) && !fileManager.isDirectory(video);
}

std::string TakeEditor::damagedNotice(const fs::path& path)
{
    return path.filename().string() + " is damaged and was not replaced";
}

// A missing file and a damaged one both give an empty document; only the notice tells them apart.
// Code that goes on to write must check it first.
DocRead TakeEditor::readDoc(const fs::path& video, const FileManager& fileManager)
{
    const auto file = detail::editorFile(video);
    const auto loaded = JSONFile::load(file, fileManager);
    if (loaded.isMissing())
        return {};
    if (auto doc = detail::parsedDocument<EditorDoc>(loaded))
        return {std::move(*doc), {}};
    return {EditorDoc{}, loaded.damagedSentence(file.filename())};
}

// Gives none for both a missing and a damaged file, but only damage is logged, so callers can fall
// back without reporting it themselves.
std::optional<TimelineDocument> detail::recordedTimeline(const fs::path& video, const FileManager& fileManager)
{
    const auto file = timelineFile(video);
    const auto loaded = JSONFile::load(file, fileManager);
    std::optional<TimelineDocument> document = parsedDocument<TimelineDocument>(loaded);
    if (!document && !loaded.isMissing())
        DamagedFileLog::note(file, loaded.damagedSentence(file));
    return document;
}

std::string TakeEditor::timelineNotice(const fs::path& video, const FileManager& fileManager)
{
    const auto file = detail::timelineFile(video);
    const auto loaded = JSONFile::load(file, fileManager);
    if (loaded.isMissing() || detail::parsedDocument<TimelineDocument>(loaded))
        return {};
    // The log entry is worded with the full path, the returned sentence with the file name alone.
    DamagedFileLog::note(file, loaded.damagedSentence(file));
    return loaded.damagedSentence(file.filename());
}

std::string TakeEditor::sideFileNotice(const fs::path& video, const FileManager& fileManager)
{
    // The next edit's atomic write renames its history over anything but a folder.
    for (const fs::path& file : {TakePaths::sibling(video, "edit-undo.json"), TakePaths::sibling(video, "edit-redo.json")}) {
        if (fileManager.exists(file) && !fileManager.isRegularFile(file))
            return fileManager.entryType(file) == fs::file_type::directory
                ? StoredFile::notPlainFile(file.filename())
                : file.filename().string() + " " + historyReplacedWords;
    }
    // Here a folder and any other non-regular entry get the same sentence. A history file's notice
    // wins over these, as only the first finding is returned.
    for (const fs::path& file : {TakePaths::sibling(video, "motion.json"), video.parent_path() / "motion.json"}) {
        if (fileManager.exists(file) && !fileManager.isRegularFile(file))
            return StoredFile::notPlainFile(file.filename());
    }
    return {};
}

static bool hasTrackOfKind(const TimelineDocument& timeline, std::string_view kind)
{
    return std::any_of(timeline.tracks.begin(), timeline.tracks.end(), [&](const auto& track) { return track.kind == kind; });
}

// Adds only the kinds that are absent and leaves existing tracks alone. Video goes to the front,
// the others to the end, so an empty list becomes video, audio, input.
void TakeEditor::ensureTracks(TimelineDocument& timeline, const std::string& media)
{
    if (!hasTrackOfKind(timeline, "video"))
        timeline.tracks.insert(timeline.tracks.begin(), {"video", "Video", "video", media});
    if (!hasTrackOfKind(timeline, "audio"))
        timeline.tracks.push_back({"audio", "Audio", "audio", media});
    if (!hasTrackOfKind(timeline, "input"))
        timeline.tracks.push_back({"input", "Inputs", "input", ""});
}

static bool hasPlayingClip(const TimelineDocument& timeline)
{
    return std::any_of(timeline.clips.begin(), timeline.clips.end(), [](const auto& clip) { return !clip.isEmpty(); });
}

LoadedPair TakeEditor::loadPair(const fs::path& video, std::uint64_t durationMs, const FileManager& fileManager)
{
    auto [doc, notice] = readDoc(video, fileManager);
    const bool fromEditor = doc.timeline.has_value();
    TimelineDocument timeline;
    // Copied, not moved, because the document is returned too; its own timeline stays as stored,
    // without the repairs below.
    if (fromEditor)
        timeline = *doc.timeline;
    else if (auto recorded = detail::recordedTimeline(video, fileManager))
        timeline = std::move(*recorded);
    else
        timeline = TimelineDocument::quick(video.string(), durationMs, TranscriptStatus::unavailable());

    // A length given by the caller replaces the stored one. The movie is measured only when
    // neither is known.
    if (durationMs != 0) {
        timeline.durationMs = durationMs;
    } else if (timeline.durationMs == 0) {
        if (const auto measured = MovieDuration::milliseconds(video); measured != 0)
            timeline.durationMs = measured;
    }
    if (timeline.clips.empty()) {
        // A trim end of 0 means the end of the take. The start is capped to it: trim start 9000,
        // no trim end and a length of 5000 give a clip from 5000 to 5000, which the check on
        // playing clips below replaces with the full take.
        const auto end = timeline.trimEndMs != 0 ? timeline.trimEndMs : timeline.durationMs;
        timeline.clips.push_back({"clip-1", std::min(timeline.trimStartMs, end), end});
    }
    if (timeline.bubbles.empty()) {
        if (auto track = BubbleSidecar::read(video, fileManager); track && !track->empty())
            timeline.bubbles = std::move(*track);
    }
    // Must follow the length and clip steps above, since it relies on both. With an unknown length
    // the clips stay as they are, there being no full length to use.
    if (timeline.durationMs != 0 && !hasPlayingClip(timeline)) {
        timeline.clips = {TimelineClip::full(timeline.durationMs)};
        timeline.trimStartMs = 0;
        timeline.trimEndMs = timeline.durationMs;
    }
    ensureTracks(timeline, video.string());
    // The recorded file is the authority on events, so its list replaces the copy in the editor
    // document. When that file is missing or damaged, the copy is kept.
    if (fromEditor) {
        if (auto recorded = detail::recordedTimeline(video, fileManager))
            timeline.events = std::move(recorded->events);
    }
    return {std::move(timeline), std::move(doc), std::move(notice)};
}

void TakeEditor::saveAll(const fs::path& video, const TimelineDocument& timeline, EditorDoc doc, FileManager& fileManager)
{
    doc.timeline = timeline;
    AtomicFile::writeJSON(detail::editorFile(video), doc.json(), fileManager);
}

void TakeEditor::updateDoc(const fs::path& video, FileManager& fileManager, const std::function<void(EditorDoc&)>& body)
{
    if (!isOnDisk(video, fileManager))
        throw EditorError(std::string(notOnDisk));
    TakeGates::shared().run(video, [&] {
        // loadPair() would carry on with an empty document after damage, and saveAll() would then
        // overwrite the damaged file; throwing here keeps it.
        if (auto read = readDoc(video, fileManager); !read.notice.empty())
            throw EditorError(read.notice);
        auto pair = loadPair(video, 0, fileManager);
        // The body should change fields other than the document's timeline, because saveAll() puts
        // pair.timeline in its place. If the body throws, nothing is written.
        body(pair.doc);
        saveAll(video, pair.timeline, std::move(pair.doc), fileManager);
    });
}

static std::vector<TimelineGraphic> captionGraphics(const std::vector<TimelineGraphic>& graphics)
{
    std::vector<TimelineGraphic> captions;
    std::copy_if(graphics.begin(), graphics.end(), std::back_inserter(captions),
        [](const auto& graphic) { return graphic.kind == "caption"; });
    return captions;
}

// Compares the edited timeline with what was recorded. The recorded bubbles fall back to the
// bubble side file just as in loadPair(), so a take without edits does not differ merely by where
// its bubbles are stored. A bubble difference is reported before a caption one.
std::string TakeEditor::unburnedEdit(const fs::path& video, std::uint64_t durationMs, const FileManager& fileManager)
{
    const auto pair = loadPair(video, durationMs, fileManager);
    const auto recorded = detail::recordedTimeline(video, fileManager);
    std::vector<BubbleSegment> bubbles;
    if (recorded && !recorded->bubbles.empty())
        bubbles = recorded->bubbles;
    else if (auto track = BubbleSidecar::read(video, fileManager))
        bubbles = std::move(*track);
    const auto captions = recorded ? captionGraphics(recorded->graphics) : std::vector<TimelineGraphic>{};
    if (pair.timeline.bubbles != bubbles)
        return std::string(bubbleNote);
    // The lists are compared in order, so captions that only changed places count as an edit.
    if (captionGraphics(pair.timeline.graphics) != captions)
        return std::string(captionsRideAlong);
    return {};
}

TranscriptStatus TakeEditor::savedTranscript(const fs::path& video, const FileManager& fileManager)
{
    if (fileManager.exists(detail::editorFile(video))) {
        // A damaged document has no timeline, so the search moves on to the recorded one and the
        // notice is dropped.
        if (const auto read = readDoc(video, fileManager); read.doc.timeline)
            return read.doc.timeline->transcript;
    }
    if (const auto recorded = detail::recordedTimeline(video, fileManager))
        return recorded->transcript;
    return TranscriptStatus::unavailable();
}

} // namespace ostrel
