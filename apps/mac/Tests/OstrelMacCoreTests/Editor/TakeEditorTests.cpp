/*
 * Checks loading, changing and saving a take's editing state, which is spread over files beside
 * the movie. loadPair merges the recorded timeline.json with the user's editor.json and fills in
 * missing tracks, clips and bubbles; saveAll and updateDoc write back to editor.json alone.
 * Because the recorded file stays untouched, later clicks can still be picked up and edits can be
 * told apart from what was recorded. Gates keyed by the movie's real location keep work on the
 * same take from overlapping.
 */
#include "Support/EditorError.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"
#include "Takes/BubbleSidecar.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakeGates.hpp"
#include "Takes/TakePaths.hpp"

#include "ErrorMatchers.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::readText;
using testing::TestHome;
using testing::ThrowsError;
using testing::writeText;

fs::path placedTake()
{
    return testing::fakeTake("takes/take-2025-03-04-0915.mp4");
}

void writeTimeline(const fs::path& movie, const TimelineDocument& timeline)
{
    writeText(TakePaths::sibling(movie, "timeline.json"), timeline.json().dump());
}

// Only the horizontal position varies, so two bubbles differ exactly when one has been moved.
BubbleSegment bubbleAt(double x)
{
    return {"bubble-1", 0, 4000, x, 0.5, 0.22, "round", false, false, false, ShapeLook::historical()};
}

// The id is derived from the time, so clicks at different times never compare equal.
ClickEvent clickAt(std::uint64_t timeMs)
{
    return {"click-" + std::to_string(timeMs), timeMs, 10, 20, 1, 0, "single", std::nullopt, std::nullopt};
}

TEST(TakeEditorLoad, ATakeWithoutSideFilesLoadsAsTheQuickDocumentWithItsTracks)
{
    const auto movie = placedTake();
    // With no side files, the length can only come from the 8000 passed in. The quick document
    // supplies the video track, and loading adds the audio and input tracks.
    const auto pair = TakeEditor::loadPair(movie, 8000, FileManager::standard());
    EXPECT_EQ(pair.notice, "");
    EXPECT_EQ(pair.timeline.tracks, (std::vector<TimelineTrack>{{"quick", "Quick", "video", movie.string()},
                                        {"audio", "Audio", "audio", movie.string()}, {"input", "Inputs", "input", ""}}));
    EXPECT_EQ(pair.timeline.clips, std::vector<TimelineClip>{TimelineClip::full(8000)});
    EXPECT_EQ(pair.timeline.durationMs, 8000u);
    EXPECT_EQ(pair.doc, EditorDoc{});
}

TEST(TakeEditorLoad, ADamagedEditorDocumentLoadsAsDefaultWithItsNoticeAndIsNeverOverwritten)
{
    const auto movie = placedTake();
    const auto editor = TakePaths::sibling(movie, "editor.json");
    // The cases are a cut-off object, an empty file, valid JSON that is not an object, and a field
    // of the wrong type. Valid syntax alone is therefore not enough for a document to be accepted.
    for (const std::string damaged : {"{", "", "[1, 2]", R"({"project": 5})"}) {
        SCOPED_TRACE(damaged);
        writeText(editor, damaged);
        const auto pair = TakeEditor::loadPair(movie, 8000, FileManager::standard());
        EXPECT_EQ(pair.notice, "take-2025-03-04-0915.editor.json is damaged and was not replaced");
        EXPECT_EQ(pair.doc, EditorDoc{});
        // Loading can go on with defaults, but saving those defaults would destroy whatever is
        // still recoverable in the file. The update therefore fails with the same message and
        // leaves the bytes as they were.
        EXPECT_THAT([&] { TakeEditor::updateDoc(movie, FileManager::standard(), [](EditorDoc& doc) { doc.project = "X"; }); },
            ThrowsError<EditorError>("take-2025-03-04-0915.editor.json is damaged and was not replaced"));
        EXPECT_EQ(readText(editor), damaged);
    }
}

TEST(TakeEditorLoad, CompletesClipsFromTheTrimAndLeavesEmptyClipsWhenNoLengthIsKnown)
{
    const auto movie = placedTake();
    auto timeline = TimelineDocument::quick(movie.string(), 0, TranscriptStatus::unavailable());
    timeline.clips.clear();
    // The trim runs backwards, from 9000 to 6000. The start is pulled down to the end, which gives
    // the empty clip 6000 to 6000 when no length is known.
    timeline.trimStartMs = 9000;
    timeline.trimEndMs = 6000;
    writeTimeline(movie, timeline);
    EXPECT_EQ(TakeEditor::loadPair(movie, 0, FileManager::standard()).timeline.clips,
        (std::vector<TimelineClip>{{"clip-1", 6000, 6000}}))
        << "no length from the argument, the document or the movie leaves the empty clip";

    // The same file with a known length: an empty clip is not usable, so the whole 10000 ms take
    // its place and the trim is reset to match.
    const auto given = TakeEditor::loadPair(movie, 10000, FileManager::standard()).timeline;
    EXPECT_EQ(given.clips, std::vector<TimelineClip>{TimelineClip::full(10000)});
    EXPECT_EQ(given.trimStartMs, 0u);
    EXPECT_EQ(given.trimEndMs, 10000u);
}

TEST(TakeEditorLoad, TracksOfEveryKindUnderOtherIdsAreKept)
{
    TimelineDocument timeline;
    timeline.tracks = {{"screen", "Screen", "video", "/a.mp4"}, {"mic", "Mic", "audio", "/a.m4a"}, {"keys", "", "input", ""}};
    const auto before = timeline.tracks;
    TakeEditor::ensureTracks(timeline, "/take.mp4");
    // Tracks are recognised by kind, not by id, so a take with its own naming does not get
    // duplicates.
    EXPECT_EQ(timeline.tracks, before);

    timeline.tracks = {{"mic", "Mic", "audio", "/a.m4a"}};
    TakeEditor::ensureTracks(timeline, "/take.mp4");
    // Missing kinds are filled in around the existing microphone track: video goes in front and
    // input at the end.
    EXPECT_EQ(timeline.tracks, (std::vector<TimelineTrack>{{"video", "Video", "video", "/take.mp4"},
                                   {"mic", "Mic", "audio", "/a.m4a"}, {"input", "Inputs", "input", ""}}));
}

TEST(TakeEditorLoad, AfterASaveTheClipsComeFromTheEditorAndTheClicksFromTheTimelineFile)
{
    const auto movie = placedTake();
    auto recorded = TimelineDocument::quick(movie.string(), 9000, TranscriptStatus::unavailable());
    recorded.events = {clickAt(1000)};
    writeTimeline(movie, recorded);

    auto pair = TakeEditor::loadPair(movie, 0, FileManager::standard());
    pair.timeline.clips = {{"clip-1", 0, 3000}, {"clip-2", 5000, 9000}};
    pair.doc.project = "Demo";
    // From here on the cuts live in editor.json, while the timeline file still describes the
    // recording.
    TakeEditor::saveAll(movie, pair.timeline, pair.doc, FileManager::standard());
    EXPECT_EQ(readText(TakePaths::sibling(movie, "timeline.json")), recorded.json().dump()) << "only the editor file is written";

    recorded.events.push_back(clickAt(2000));
    // The rewritten timeline brings both a new click and a full clip. Only the click may come
    // through, because taking the clip as well would undo the user's cuts.
    recorded.clips = {TimelineClip::full(9000)};
    writeTimeline(movie, recorded);
    const auto again = TakeEditor::loadPair(movie, 0, FileManager::standard());
    EXPECT_EQ(again.timeline.clips, pair.timeline.clips);
    EXPECT_EQ(again.timeline.events, recorded.events);
    EXPECT_EQ(again.doc.project, "Demo");

    writeText(TakePaths::sibling(movie, "timeline.json"), "{ broken");
    // Only the click at 1000 was stored with the save. The one at 2000 was merged while loading
    // and not saved, so it is gone once the timeline file cannot be read.
    EXPECT_EQ(TakeEditor::loadPair(movie, 0, FileManager::standard()).timeline.events, std::vector<ClickEvent>{clickAt(1000)})
        << "an unreadable timeline file leaves the clicks the editor had";
}

TEST(TakeEditorLoad, ATimelineWithoutBubblesTakesTheBubbleTrackBesideTheMovie)
{
    const auto movie = placedTake();
    // The timeline has no bubbles of its own here, so the sidecar is the fallback source for them.
    BubbleSidecar::store({bubbleAt(0.75)}, movie, FileManager::standard());
    EXPECT_EQ(TakeEditor::loadPair(movie, 4000, FileManager::standard()).timeline.bubbles,
        std::vector<BubbleSegment>{bubbleAt(0.75)});
}

TEST(TakeEditorUpdate, ChangesTheEditorDocumentUnderTheGateAndStoresTheWorkingTimeline)
{
    const auto movie = placedTake();
    TakeEditor::updateDoc(movie, FileManager::standard(), [](EditorDoc& doc) { doc.project = "Sequence"; });
    const auto saved = TakeEditor::readDoc(movie, FileManager::standard());
    EXPECT_EQ(saved.notice, "");
    EXPECT_EQ(saved.doc.project, "Sequence");
    // The take had no timeline file, yet the update stores the completed timeline with all three
    // tracks next to the changed project name.
    ASSERT_TRUE(saved.doc.timeline);
    EXPECT_EQ(saved.doc.timeline->tracks.size(), 3u);

    const auto before = readText(TakePaths::sibling(movie, "editor.json"));
    // The body changes the document before it throws. Nothing may reach the disk, since writing
    // happens only after the body returns.
    EXPECT_THAT([&] {
        TakeEditor::updateDoc(movie, FileManager::standard(), [](EditorDoc& doc) {
            doc.project = "changed";
            throw EditorError("the body refused");
        });
    }, ThrowsError<EditorError>("the body refused"));
    EXPECT_EQ(readText(TakePaths::sibling(movie, "editor.json")), before);

    FakeFileManager failing;
    // Saving ends with a rename onto editor.json. If that step fails, the old file is still whole
    // and the error reaches the caller.
    failing.fail(FileOperation::rename, "editor.json");
    EXPECT_THROW(TakeEditor::updateDoc(movie, failing, [](EditorDoc& doc) { doc.project = "lost"; }), fs::filesystem_error);
    EXPECT_EQ(readText(TakePaths::sibling(movie, "editor.json")), before);

    // The second path exists but is a directory, and it is refused just like a file that is
    // absent.
    for (const auto& missing : {TestHome::path() / "takes/gone.mp4", TestHome::path() / "takes"}) {
        EXPECT_THAT([&] { TakeEditor::updateDoc(missing, FileManager::standard(), [](EditorDoc&) {}); },
            ThrowsError<EditorError>("that take is not on disk"));
    }
}

TEST(TakeEditorUnburned, NamesTheBubbleMoveFirstAndLetsCaptionsRideAlong)
{
    const auto movie = placedTake();
    auto recorded = TimelineDocument::quick(movie.string(), 4000, TranscriptStatus::unavailable());
    recorded.bubbles = {bubbleAt(0.25)};
    writeTimeline(movie, recorded);
    // The bubble stands where it was recorded, so there is nothing to warn about.
    EXPECT_EQ(TakeEditor::unburnedEdit(movie, 0, FileManager::standard()), "");

    auto pair = TakeEditor::loadPair(movie, 0, FileManager::standard());
    // Captions on their own get the milder message, because the export still carries them as
    // subtitles.
    pair.timeline.graphics = {{"caption-1", "caption", 0, 500, {{"text", "Hello"}}}};
    TakeEditor::saveAll(movie, pair.timeline, pair.doc, FileManager::standard());
    EXPECT_EQ(TakeEditor::unburnedEdit(movie, 0, FileManager::standard()),
        "Export carries the captions as a subtitle track and an .srt file beside it. They are not burned into the "
        "picture.");

    // The timeline file still has the bubble at 0.25, so 0.5 counts as a move. The captions are
    // still present, but a single message is returned and the bubble decides which; its text
    // covers the captions too.
    pair.timeline.bubbles = {bubbleAt(0.5)};
    TakeEditor::saveAll(movie, pair.timeline, pair.doc, FileManager::standard());
    EXPECT_EQ(TakeEditor::unburnedEdit(movie, 0, FileManager::standard()),
        "Export writes the clip cuts only. Camera-bubble placement and captions stay on the Editor tracks and are not "
        "burned into the file.");
}

TEST(TakeGates, TwoSpellingsOfOneTakeShareOneLockAndABodyThatThrowsReleasesIt)
{
    const auto movie = placedTake();
    const auto spelled = movie.parent_path() / ".." / "takes" / movie.filename();
    // The link resolves to the same movie, so it must lead to the same gate. Two gates for one
    // file would let two writers run at once.
    fs::create_symlink(movie, TestHome::path() / "link.mp4");
    auto& gates = TakeGates::shared();
    // Comparing addresses shows that it is one and the same gate object, not merely an equal one.
    EXPECT_EQ(&gates.gate(movie), &gates.gate(spelled));
    EXPECT_EQ(&gates.gate(movie), &gates.gate(TestHome::path() / "link.mp4"));
    // This movie does not exist, and a gate is handed out for it all the same.
    EXPECT_NE(&gates.gate(movie), &gates.gate(TestHome::path() / "takes/other.mp4"));

    EXPECT_THROW(gates.run(movie, [] { throw EditorError("stop"); }), EditorError);
    bool ranElsewhere = false;
    // A second thread is needed because a lock still held by this thread might let the same thread
    // in again. Had the throwing body kept the gate, join would not return. Reading the plain bool
    // is sound only after the join.
    std::thread other([&] { gates.run(spelled, [&] { ranElsewhere = true; }); });
    other.join();
    EXPECT_TRUE(ranElsewhere);
}

} // namespace
} // namespace ostrel
