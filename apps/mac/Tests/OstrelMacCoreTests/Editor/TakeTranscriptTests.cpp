/*
 * Follows a transcript through the two places that hold it, the recorded timeline file and the
 * editor's own copy, and checks the caption graphics derived from it. Tests store or edit a
 * transcript through TakeEditor and then read both files back with the helpers recorded and
 * editorCopy. The editor's copy comes into being with the first edit or save, and from then on a
 * store has to update it and its undo history too. Damaged files are a case of their own: they
 * must keep their content.
 */
#include "Editor/EditDispatcher.hpp"
#include "Editor/EditHistory.hpp"
#include "Editor/TakeTranscript.hpp"
#include "Support/EditorError.hpp"
#include "Support/FileManager.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakePaths.hpp"

#include "ErrorMatchers.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::readText;
using testing::TestHome;
using testing::ThrowsError;
using testing::writeText;

fs::path placedTake()
{
    return testing::fakeTake("take.mp4");
}

// Builds a ready transcript with one cue per word, each 400 ms long and starting 500 ms after the
// one before. Two words give 0 to 400 and 500 to 900, so expected times can be worked out from a
// word's index.
TranscriptStatus spoken(std::vector<std::string> words)
{
    TranscriptStatus status{"ready", "", {}};
    std::uint64_t at = 0;
    for (auto& word : words) {
        status.cues.push_back({at, at + 400, std::move(word)});
        at += 500;
    }
    return status;
}

std::vector<TimelineGraphic> captionsOf(const TimelineDocument& timeline)
{
    std::vector<TimelineGraphic> captions;
    for (const auto& graphic : timeline.graphics) {
        if (graphic.kind == "caption")
            captions.push_back(graphic);
    }
    return captions;
}

// Parses the recorded file straight from disk, so that an editor copy cannot hide what a store
// really wrote there.
TimelineDocument recorded(const fs::path& movie)
{
    return TimelineDocument::parse(nlohmann::json::parse(readText(TakePaths::sibling(movie, "timeline.json"))));
}

// Dereferences the optional timeline unchecked, so call it after an edit or save has written the
// editor file.
TimelineDocument editorCopy(const fs::path& movie)
{
    return *TakeEditor::readDoc(movie, FileManager::standard()).doc.timeline;
}

// Goes through the full edit path and not through addCaptions, so that the editor file and the
// undo history are written as well.
void addCaptionsThroughTheEditor(const fs::path& movie)
{
    EditorCommand captions;
    captions.action = "captions";
    (void)TakeEditor::edit(movie, captions, FileManager::standard());
}

// Storing a transcript alone shows no captions and starts no editor file. Once the captions edit
// has run, every later store rebuilds the captions from the new words.
TEST(TakeTranscript, CaptionsAppearOnlyAfterTheCaptionsEditAndThenFollowEveryStore)
{
    const auto movie = placedTake();
    TakeEditor::storeTranscript(movie, spoken({"hello", "there"}), FileManager::standard());
    EXPECT_TRUE(captionsOf(recorded(movie)).empty());
    EXPECT_EQ(recorded(movie).transcript, spoken({"hello", "there"}));
    EXPECT_FALSE(fs::exists(TakePaths::sibling(movie, "edit-undo.json"))) << "no editor file, no histories";

    addCaptionsThroughTheEditor(movie);
    // A graphic holds a start and a duration, where a cue holds a start and an end: the cue from
    // 500 to 900 becomes 500 and 400.
    EXPECT_EQ(captionsOf(editorCopy(movie)),
        (std::vector<TimelineGraphic>{{"caption-1", "caption", 0, 400, {{"text", "hello"}}},
            {"caption-2", "caption", 500, 400, {{"text", "there"}}}}));

    TakeEditor::storeTranscript(movie, spoken({"one", "two", "three"}), FileManager::standard());
    EXPECT_EQ(captionsOf(editorCopy(movie)).size(), 3u);
    const auto undo = TakeEditor::readHistory(TakePaths::sibling(movie, "edit-undo.json"), FileManager::standard());
    // One entry, for the captions edit. The store that came after it rewrote the transcript in the
    // snapshot but added no undo step.
    ASSERT_EQ(undo.size(), 1u);
    EXPECT_EQ(undo[0].timeline.transcript, spoken({"one", "two", "three"})) << "undo never brings back an older transcript";
    EXPECT_TRUE(captionsOf(undo[0].timeline).empty()) << "the snapshot before the captions edit showed none";
    EXPECT_TRUE(fs::exists(TakePaths::sibling(movie, "edit-redo.json")));

    // A transcript that is ready but has no cues clears the captions and is not an error.
    TakeEditor::storeTranscript(movie, {"ready", "", {}}, FileManager::standard());
    EXPECT_TRUE(captionsOf(editorCopy(movie)).empty());
}

TEST(TakeTranscript, ADamagedTimelineFileIsNeverReplacedByAStore)
{
    const auto movie = placedTake();
    // The first text is not JSON. The second is valid JSON, but its event has nothing except an
    // id, so it fails when read as a timeline. Both must count as damaged.
    for (const std::string damaged : {"{ broken", R"({"events": [{"id": "e1"}]})"}) {
        SCOPED_TRACE(damaged);
        writeText(TakePaths::sibling(movie, "timeline.json"), damaged);
        EXPECT_THAT([&] { TakeEditor::storeTranscript(movie, spoken({"hi"}), FileManager::standard()); },
            ThrowsError<EditorError>("take.timeline.json is damaged and was not replaced"));
        EXPECT_EQ(readText(TakePaths::sibling(movie, "timeline.json")), damaged);
    }
    // The test home is a folder and not a movie file, so it is refused as a missing take.
    EXPECT_THAT([&] { TakeEditor::storeTranscript(TestHome::path(), spoken({"hi"}), FileManager::standard()); },
        ThrowsError<EditorError>("that take is not on disk"));
}

TEST(TakeTranscript, EditingACaptionLineRewritesItsCuesAndRenumbersTheCaptions)
{
    const auto movie = placedTake();
    TakeEditor::storeTranscript(movie, spoken({"a", "b", "c", "d", "e"}), FileManager::standard());
    addCaptionsThroughTheEditor(movie);
    // Cues 1 to 3 are replaced, both ends included. Three words for three cues keep the old times,
    // so the middle word takes cue 2 at 1000 to 1400.
    EXPECT_EQ(TakeEditor::editCaptionLine(movie, 1, 3, "x y z", FileManager::standard()).cues[2], (TranscriptCue{1000, 1400, "y"}));
    // One word for three cues cannot be matched up, so they merge into a single cue from the start
    // of the first, 500, to the end of the last, 1900.
    const auto merged = TakeEditor::editCaptionLine(movie, 1, 3, "one", FileManager::standard());
    EXPECT_EQ(merged.cues, (std::vector<TranscriptCue>{{0, 400, "a"}, {500, 1900, "one"}, {2000, 2400, "e"}}));
    // Blank text deletes the cue. Two are left, and the last caption, once caption-5, has to
    // become caption-2.
    const auto removed = TakeEditor::editCaptionLine(movie, 1, 1, " ", FileManager::standard());
    EXPECT_EQ(removed.cues.size(), 2u);
    EXPECT_EQ(captionsOf(editorCopy(movie)).back().id, "caption-2");
    EXPECT_EQ(recorded(movie).transcript, removed);
    // A range that ends before it starts is refused, and so is the one below, which reaches index
    // 2 when only 0 and 1 exist.
    EXPECT_THAT([&] { (void)TakeEditor::editCaptionLine(movie, 1, 0, "x", FileManager::standard()); },
        ThrowsError<EditorError>("that caption is not on the track"));
    EXPECT_THAT([&] { (void)TakeEditor::editCaptionLine(movie, 1, 2, "x", FileManager::standard()); },
        ThrowsError<EditorError>("that caption is not on the track"));
}

TEST(TakeTranscript, TheCurrentTranscriptPrefersTheEditorCopy)
{
    const auto movie = placedTake();
    // With no timeline file yet, the answer is the unavailable status and not an error.
    EXPECT_EQ(TakeEditor::currentTranscript(movie, FileManager::standard()), TranscriptStatus::unavailable());
    TakeEditor::storeTranscript(movie, spoken({"recorded"}), FileManager::standard());
    auto pair = TakeEditor::loadPair(movie, 0, FileManager::standard());
    pair.timeline.transcript = spoken({"edited"});
    // Saving the edited pair leaves the recorded transcript alone, which is why the older words
    // come back once the editor file is damaged below.
    TakeEditor::saveAll(movie, pair.timeline, pair.doc, FileManager::standard());
    EXPECT_EQ(TakeEditor::currentTranscript(movie, FileManager::standard()), spoken({"edited"}));
    writeText(TakePaths::sibling(movie, "editor.json"), "{");
    EXPECT_EQ(TakeEditor::currentTranscript(movie, FileManager::standard()), spoken({"recorded"}));
    // A damaged editor file does not make the store throw, unlike a damaged timeline file; it is
    // simply left as it is.
    TakeEditor::storeTranscript(movie, spoken({"x"}), FileManager::standard());
    EXPECT_EQ(readText(TakePaths::sibling(movie, "editor.json")), "{") << "a damaged editor file keeps its old transcript";
}

TEST(TakeTranscript, CaptionRulesKeepOtherGraphicsAndDropForeignCaptions)
{
    auto timeline = TimelineDocument::quick("/t.mp4", 5000, spoken({"a", "b"}));
    // The kind decides and not the id: the title stays although its id looks like a caption's, and
    // the caption with a foreign id is dropped and rebuilt from the cues.
    timeline.graphics = {{"caption-3", "title", 0, 10, {{"text", "Title"}}}, {"mine", "caption", 0, 10, {{"text", "old"}}}};
    TakeEditor::syncCaptionGraphics(timeline);
    EXPECT_EQ(timeline.graphics, (std::vector<TimelineGraphic>{{"caption-3", "title", 0, 10, {{"text", "Title"}}},
                                     {"caption-1", "caption", 0, 400, {{"text", "a"}}}, {"caption-2", "caption", 500, 400, {{"text", "b"}}}}));
    // A cue that ends where it starts would give a graphic of no length, so the duration is raised
    // to 1 ms.
    timeline.transcript.cues[0] = {700, 700, "z"};
    // The 0 is the index of the cue. Its graphic sits at index 1, because the title comes first.
    TakeEditor::applyCaptionGraphic(timeline, 0);
    EXPECT_EQ(timeline.graphics[1], (TimelineGraphic{"caption-1", "caption", 700, 1, {{"text", "z"}}}));
    auto bare = TimelineDocument::quick("/t.mp4", 5000, {"ready", "", {}});
    // With no cues there is nothing to add, and the call must not fail.
    TakeEditor::addCaptions(bare);
    EXPECT_TRUE(bare.graphics.empty());
}

} // namespace
} // namespace ostrel
