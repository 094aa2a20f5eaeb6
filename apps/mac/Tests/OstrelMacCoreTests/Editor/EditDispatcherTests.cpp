/*
 * Runs editor commands against a take on disk and checks the view that comes back together with
 * the files left beside the movie. An edit puts the state before it into edit-undo.json, clears
 * edit-redo.json and then saves editor.json; undo and redo move one entry between the two
 * histories. Opening, getting and scrubbing leave the histories alone. Several tests depend on
 * that order, above all those with damaged documents, failing saves or unusual files in place of a
 * history.
 */
#include "Editor/EditDispatcher.hpp"
#include "Editor/EditHistory.hpp"
#include "Editor/InstructionPlanner.hpp"
#include "Support/EditorError.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakePaths.hpp"

#include "ErrorMatchers.hpp"
#include "NoPlainFile.hpp"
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
    return testing::fakeTake("takes/take-2025-03-04-0915.mp4");
}

// The length is part of the command, so the tests get a 10000 ms take without a playable movie. A
// test that needs an unknown length sets it to 0.
EditorCommand command(std::string action)
{
    EditorCommand result;
    result.action = std::move(action);
    result.durationMs = 10000;
    return result;
}

EditorCommand split(std::uint64_t at)
{
    auto result = command("split");
    result.atMs = at;
    return result;
}

EditorView edit(const fs::path& movie, const EditorCommand& command)
{
    return TakeEditor::edit(movie, command, FileManager::standard());
}

// Reads a history straight from disk, so the tests can check the entries themselves and not only
// the count in the view.
std::vector<UndoSnap> history(const fs::path& movie, const char* suffix)
{
    return TakeEditor::readHistory(TakePaths::sibling(movie, suffix), FileManager::standard());
}

TEST(EditDispatcher, TheActionWordIsTrimmedAndLowercasedAndNamesTheNote)
{
    const auto movie = placedTake();
    // The trimmed, lowercase word is also what the note says. An unknown action is reported in the
    // same form, as "zoom" and not " Zoom ".
    auto trim = command(" \tTRIM\n");
    trim.startMs = 1000;
    trim.endMs = 9000;
    const auto view = edit(movie, trim);
    EXPECT_EQ(view.note, "trim");
    EXPECT_EQ(view.clips, (std::vector<TimelineClip>{{"clip-1", 1000, 9000}}));
    EXPECT_EQ(view.undo, 1);
    EXPECT_EQ(view.path, movie.string());
    EXPECT_EQ(view.durationMs, 10000u);
    EXPECT_EQ(view.tracks.size(), 3u);
    EXPECT_EQ(view.captionNote, "Captions stay empty until this take has a transcript.");

    EXPECT_THAT([&] { (void)edit(movie, command(" Zoom ")); }, ThrowsError<EditorError>("unknown edit action: zoom"));
}

TEST(EditDispatcher, OpenNamesTheProjectAndNeverCountsAsAnEdit)
{
    const auto movie = placedTake();
    const struct {
        const char* project;
        const char* stored;
    } cases[] = {{"", "Quick takes"}, {"No project", "Quick takes"}, {" Demo ", "Demo"}, {"", "Demo"}};
    // The rows share one take and run in order, so each starts from the project the one before it
    // stored. The fourth relies on the Demo saved by the third.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.project);
        auto open = command("open");
        open.project = item.project;
        const auto view = edit(movie, open);
        EXPECT_EQ(view.project, item.stored);
        EXPECT_EQ(view.note, "");
        EXPECT_EQ(view.undo, 0);
    }
    EXPECT_EQ(edit(movie, command("get")).project, "Demo");
}

TEST(EditDispatcher, ScrubMovesThePlayheadWithinTheTake)
{
    const auto movie = placedTake();
    auto scrub = command("scrub");
    scrub.playheadMs = 4000;
    EXPECT_EQ(edit(movie, scrub).playheadMs, 4000u);
    // playheadMs is still 4000 from the scrub before, so both fields are set. atMs takes
    // precedence, and 25000 is cut to the take's 10000.
    scrub.atMs = 25000;
    EXPECT_EQ(edit(movie, scrub).playheadMs, 10000u) << "atMs wins and stops at the end";
    // Without either field the playhead goes back to 0; it does not stay at the 10000 it had
    // reached.
    EXPECT_EQ(edit(movie, command("scrub")).playheadMs, 0u);
    EXPECT_EQ(edit(movie, command("scrub")).undo, 0);

    // A length of 0 means unknown and not empty, so there is no end to stop at and 25000 is kept.
    // A separate movie is used because the first take's length is already known.
    const auto unknownLength = TestHome::path() / "takes/other.mp4";
    writeText(unknownLength, "not a movie either");
    auto far = command("scrub");
    far.durationMs = 0;
    far.atMs = 25000;
    EXPECT_EQ(edit(unknownLength, far).playheadMs, 25000u);
}

TEST(EditDispatcher, ADamagedEditorDocumentRefusesEveryActionAndStaysByteForByte)
{
    const auto movie = placedTake();
    const auto editor = TakePaths::sibling(movie, "editor.json");
    writeText(editor, "{");
    // The list mixes reading, editing, undoing and an action that does not exist. Even "zoom"
    // reports the damage and not an unknown action, so the document is read before the action is
    // looked at.
    for (const char* action : {"open", "scrub", "undo", "trim", "split", "captions", "ask", "cleancut.find", "zoom"}) {
        SCOPED_TRACE(action);
        EXPECT_THAT([&] { (void)edit(movie, command(action)); },
            ThrowsError<EditorError>("take-2025-03-04-0915.editor.json is damaged and was not replaced"));
        EXPECT_EQ(readText(editor), "{");
    }
    // Refusing also means that no history entry was written for an edit that never ran.
    EXPECT_FALSE(fs::exists(TakePaths::sibling(movie, "edit-undo.json")));
    EXPECT_THAT([&] { (void)edit(TestHome::path() / "takes", command("open")); }, ThrowsError<EditorError>("that take is not on disk"));
}

TEST(EditDispatcher, AskPlansTheInstructionOrRefusesBeforeWritingAnything)
{
    const auto movie = placedTake();
    auto ask = command("ask");
    // 0:04 is read as four seconds, and splitting there gives the two clips.
    ask.instruction = "split at 0:04";
    const auto view = edit(movie, ask);
    EXPECT_EQ(view.note, "asked");
    EXPECT_EQ(view.clips.size(), 2u);

    for (const auto* instruction : {" \n", "make it shorter"}) {
        SCOPED_TRACE(instruction);
        const auto before = readText(TakePaths::sibling(movie, "editor.json"));
        ask.instruction = instruction;
        EXPECT_THAT([&] { (void)edit(movie, ask); },
            ThrowsError<EditorError>(isBlank(instruction) ? "an edit needs an instruction" : std::string(TakeEditor::unknownInstruction)));
        EXPECT_EQ(readText(TakePaths::sibling(movie, "editor.json")), before);
    }
    // The one entry belongs to the split that worked. The two refused instructions added none,
    // because planning comes before the history is written.
    EXPECT_EQ(history(movie, "edit-undo.json").size(), 1u);
}

TEST(EditDispatcher, TwentyOneEditsKeepTheLatestTwenty)
{
    const auto movie = placedTake();
    // Splits at 100, 200 and so on up to 2100 make 21 edits. An entry holds the state before its
    // edit, so the first has one clip, the second two. Dropping the oldest leaves the two-clip
    // entry in front.
    for (std::uint64_t at = 100; at <= 2100; at += 100)
        (void)edit(movie, split(at));
    const auto undo = history(movie, "edit-undo.json");
    ASSERT_EQ(undo.size(), 20u);
    EXPECT_EQ(undo.front().timeline.clips.size(), 2u) << "the first edit's entry, with one clip, is the one gone";
    EXPECT_EQ(edit(movie, command("get")).undo, 20);
}

TEST(EditDispatcher, UndoAndRedoMoveOneEditBetweenTheHistories)
{
    const auto movie = placedTake();
    (void)edit(movie, split(4000));
    auto hide = command("hide");
    hide.track = "audio";
    const auto hidden = edit(movie, hide);
    auto trash = command("trash");
    trash.clipId = "clip-2";
    (void)edit(movie, trash);

    // Of split, hide and trash only the last is taken back: clip-2 returns from the removed list,
    // the audio track stays hidden, and the counts become two to undo and one to redo.
    const auto undone = edit(movie, command("undo"));
    EXPECT_EQ(undone.note, "undone");
    EXPECT_EQ(undone.clips, hidden.clips);
    EXPECT_TRUE(undone.removed.empty());
    EXPECT_TRUE(undone.tracks[1].hidden);
    EXPECT_EQ(undone.undo, 2);
    EXPECT_EQ(history(movie, "edit-redo.json").size(), 1u);

    const auto redone = edit(movie, command("redo"));
    EXPECT_EQ(redone.note, "redone");
    EXPECT_EQ(redone.clips, (std::vector<TimelineClip>{{"clip-1", 0, 4000}}));
    EXPECT_EQ(redone.removed, (std::vector<TimelineClip>{{"clip-2", 4000, 10000}}));

    (void)edit(movie, command("undo"));
    (void)edit(movie, split(2000));
    // The undo just before the split had put an entry here, so the empty list shows that the split
    // cleared it.
    EXPECT_TRUE(history(movie, "edit-redo.json").empty()) << "a new edit forgets what could be redone";
    EXPECT_THAT([&] { (void)edit(movie, command("redo")); }, ThrowsError<EditorError>("nothing to redo"));
}

TEST(EditDispatcher, UndoKeepsTheSequenceAndTheTranscriptAsTheyAreNow)
{
    const auto movie = placedTake();
    (void)edit(movie, split(4000));
    // These changes go straight into the document and make no undo entry. The snapshot taken
    // before the split knows nothing of them, so restoring it whole would lose the sequence and
    // the transcript.
    TakeEditor::updateDoc(movie, FileManager::standard(), [](EditorDoc& doc) {
        doc.takes = {"/a.mp4", "/b.mp4"};
        doc.sequencePlayheadMs = 700;
        doc.compositor = {{"take-0", "video", 0, 0, 5000, "/a.mp4", 1.0}};
        doc.timeline->transcript = {"ready", "", {{0, 500, "hello"}}};
    });
    const auto sequence = TakeEditor::readDoc(movie, FileManager::standard()).doc;
    (void)edit(movie, command("undo"));
    const auto after = TakeEditor::readDoc(movie, FileManager::standard()).doc;
    EXPECT_EQ(after.takes, sequence.takes);
    EXPECT_EQ(after.sequencePlayheadMs, 700u);
    EXPECT_EQ(after.compositor, sequence.compositor);
    ASSERT_TRUE(after.timeline);
    EXPECT_EQ(after.timeline->transcript, sequence.timeline->transcript);
    // The clips do come from the snapshot: the split at 4000 is gone and one full clip is left.
    EXPECT_EQ(after.timeline->clips, std::vector<TimelineClip>{TimelineClip::full(10000)});
}

TEST(EditDispatcher, AnUnreadableHistoryCountsAsEmpty)
{
    const auto movie = placedTake();
    const auto snap = UndoSnap{TimelineDocument::quick(movie.string(), 10000, TranscriptStatus::unavailable()), EditorDoc{}};
    // The entry has its timeline but not the editor document that a snapshot also needs. It cannot
    // be read back, and the history counts as having nothing in it, so undo is refused while
    // opening the take still works.
    writeText(TakePaths::sibling(movie, "edit-undo.json"), nlohmann::json::array({{{"timeline", snap.timeline.json()}}}).dump());
    EXPECT_THAT([&] { (void)edit(movie, command("undo")); }, ThrowsError<EditorError>("nothing to undo"));
    EXPECT_EQ(edit(movie, command("open")).undo, 0);
}

TEST(EditDispatcher, AnEditWhoseSaveFailsKeepsItsUndoEntryAndTheOldDocument)
{
    const auto movie = placedTake();
    (void)edit(movie, command("open"));
    const auto before = readText(TakePaths::sibling(movie, "editor.json"));
    FakeFileManager failing;
    // Only the final rename onto editor.json fails. The history was written before it, so its
    // entry is there while the document keeps its old bytes. In the opposite order a failure
    // between the two writes could leave a saved edit with no way back.
    failing.fail(FileOperation::rename, "editor.json");
    EXPECT_THROW((void)TakeEditor::edit(movie, split(5000), failing), fs::filesystem_error);
    EXPECT_EQ(readText(TakePaths::sibling(movie, "editor.json")), before);
    EXPECT_EQ(history(movie, "edit-undo.json").size(), 1u);
}

TEST(EditDispatcher, UndoOverCleanCutsWritesTheTimelineFileThroughTheMergingWriter)
{
    const auto movie = placedTake();
    auto recorded = TimelineDocument::quick(movie.string(), 10000, TranscriptStatus::unavailable());
    // Adds a key the timeline document does not own, as a file from capture might have. Only a
    // write that merges into the existing file keeps it.
    writeText(TakePaths::sibling(movie, "timeline.json"), [&] {
        auto json = recorded.json();
        json["capture_note"] = "kept";
        return json.dump();
    }());
    (void)edit(movie, split(4000));
    // The proposed cut is in the document but not in the snapshot from before the split. Undoing
    // has to clear it from timeline.json too, which is why the file ends with an empty list of
    // cuts and a single clip.
    TakeEditor::updateDoc(movie, FileManager::standard(), [](EditorDoc& doc) {
        doc.timeline->cleanCuts = {{"clean-silence-100-900", CleanCutSpan::Kind::silence, 100, 900, "Silence 1.0 s",
            CleanCutSpan::State::proposed, {}}};
    });
    (void)edit(movie, command("undo"));
    const auto timelineFile = nlohmann::json::parse(readText(TakePaths::sibling(movie, "timeline.json")));
    EXPECT_EQ(timelineFile["capture_note"], "kept");
    EXPECT_EQ(timelineFile["cleanCuts"], nlohmann::json::array());
    EXPECT_EQ(timelineFile["clips"].size(), 1u);
}

// What the take's note says of a history that is no plain file is what the next edit does with
// it: its atomic write renames a new history over a pipe, a link or a socket, and cannot over a
// folder, which then stands as it was.
TEST(EditDispatcher, SaysOfAHistoryThatIsNoPlainFileWhatTheNextEditDoesWithIt)
{
    for (const char* side : {"edit-undo.json", "edit-redo.json"}) {
        for (const testing::NoPlainFile kind : testing::noPlainFiles) {
            SCOPED_TRACE(std::string(side) + ", " + testing::label(kind));
            const auto movie = placedTake();
            const fs::path file = TakePaths::sibling(movie, side);
            // The folder is the one kind that the rename cannot replace, so it alone is expected
            // to make the edit fail.
            const bool folder = kind == testing::NoPlainFile::folder;
            {
                // The notice is read while the entry still stands and before the edit acts on it.
                // The inner block ends the life of the planted entries before their folder is
                // deleted below.
                const testing::PlantedEntries planted(kind, {file});
                EXPECT_EQ(TakeEditor::sideFileNotice(movie, FileManager::standard()),
                    file.filename().string()
                        + (folder ? " is not a plain file and was left as it is" : " is not a plain file; the next edit replaces it"));
                if (folder) {
                    // The rename's own error, naming a temporary file of a random name.
                    EXPECT_THROW((void)edit(movie, split(1000)), fs::filesystem_error);
                    EXPECT_TRUE(planted.standAsPlanted());
                } else {
                    EXPECT_EQ(edit(movie, split(1000)).note, "split");
                    // symlink_status looks at the entry itself. Following a link could report a
                    // regular file even though the link had not been replaced.
                    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
                    EXPECT_EQ(history(movie, "edit-undo.json").size(), 1u);
                    EXPECT_EQ(TakeEditor::sideFileNotice(movie, FileManager::standard()), "");
                }
            }
            // placedTake uses the same path each time, so the folder is emptied before the next
            // kind. Otherwise the histories of this round would add to the counts of the next.
            fs::remove_all(movie.parent_path());
        }
    }
}

} // namespace
} // namespace ostrel
