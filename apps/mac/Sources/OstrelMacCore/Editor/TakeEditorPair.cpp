/*
 * Assembles a take's timeline and editor document from its side files and tells how the edit
 * differs from the recorded timeline. Reads go through parsedDocument, which turns a missing file
 * and an unparsable one alike into nullopt, so the caller moves on to its next source.
 * unburnedEdit runs loadPair and storedTimeline side by side and reports the first difference it
 * finds.
 */
#include "Editor/TakeEditor.hpp"

#include "Home/HomeFiles.hpp"
#include "Support/JSONFile.hpp"
#include "Takes/MovieDuration.hpp"
#include "Takes/TakePaths.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

template<typename Document>
static std::optional<Document> parsedDocument(const JSONFile& file)
{
    if (!file.isValue())
        return std::nullopt;
    // Valid JSON can still be the wrong document, so a throw from parse also counts as absent.
    try {
        return Document::parse(file.value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

static TimelineDocument storedTimeline(const std::filesystem::path& video, std::uint64_t durationMs,
    const FileManager& fileManager)
{
    if (auto timeline = parsedDocument<TimelineDocument>(JSONFile::load(TakePaths::sibling(video, HomeFiles::timeline), fileManager)))
        return *timeline;
    return TimelineDocument::quick(video.string(), durationMs, TranscriptStatus::unavailable());
}

LoadedPair TakeEditor::loadPair(const std::filesystem::path& video, std::uint64_t durationMs, const FileManager& fileManager)
{
    LoadedPair pair;
    const auto editorFile = TakePaths::sibling(video, HomeFiles::editor);
    const auto loaded = JSONFile::load(editorFile, fileManager);
    // A missing file is normal and leaves the notice empty. One that exists but does not parse
    // sets it, and TakeExport::plan refuses on that notice.
    if (auto doc = parsedDocument<EditorDoc>(loaded))
        pair.doc = std::move(*doc);
    else if (!loaded.isMissing())
        pair.notice = editorFile.filename().string() + " is damaged and was not replaced";
    // A damaged editor document leaves pair.doc empty, so this falls through to the stored
    // timeline. The result is a copy: the length set below does not reach pair.doc.timeline.
    pair.timeline = pair.doc.timeline ? *pair.doc.timeline : storedTimeline(video, durationMs, fileManager);
    if (durationMs != 0)
        pair.timeline.durationMs = durationMs;
    else if (pair.timeline.durationMs == 0)
        pair.timeline.durationMs = MovieDuration::milliseconds(video);
    return pair;
}

static std::vector<TimelineGraphic> captionGraphics(const TimelineDocument& timeline)
{
    std::vector<TimelineGraphic> captions;
    for (const auto& graphic : timeline.graphics) {
        if (graphic.kind == "caption")
            captions.push_back(graphic);
    }
    return captions;
}

std::string TakeEditor::unburnedEdit(const std::filesystem::path& video, std::uint64_t durationMs, const FileManager& fileManager)
{
    const auto pair = loadPair(video, durationMs, fileManager);
    const auto stored = storedTimeline(video, durationMs, fileManager);
    // Bubbles come first, so an edit that changes both bubbles and captions gets this sentence.
    if (pair.timeline.bubbles != stored.bubbles)
        return "Export writes the clip cuts only. Camera-bubble placement and captions stay on the Editor tracks and "
               "are not burned into the file.";
    if (captionGraphics(pair.timeline) != captionGraphics(stored))
        return "Export carries the captions as a subtitle track and an .srt file beside it. They are not burned into "
               "the picture.";
    return {};
}

} // namespace ostrel
