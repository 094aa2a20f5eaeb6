/*
 * Runs the clean cut actions against a take on disk: find stores proposals, apply takes them out
 * of the clips, restore puts them back, and dismiss drops those not applied. State lives in the
 * timeline.json and editor.json files beside the movie, so each call loads it afresh and the tests
 * compare file text to prove that nothing was written. A transcript has to be stored before find
 * can propose anything. The undo count shows whether a call recorded a step.
 */
#include "Editor/CleanCutActions.hpp"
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

using State = CleanCutSpan::State;
using testing::readText;
using testing::TestHome;
using testing::ThrowsError;
using testing::writeText;

// Builds a 10 s take whose timeline has one clip and an unavailable transcript. The click event is
// there so that a test can see it survive a rewrite of timeline.json.
fs::path placedTake()
{
    const auto movie = testing::fakeTake("take.mp4");
    auto timeline = TimelineDocument::quick(movie.string(), 10000, TranscriptStatus::unavailable());
    timeline.events = {{"click-1", 500, 1, 2, 1, 0, "single", std::nullopt, std::nullopt}};
    writeText(TakePaths::sibling(movie, "timeline.json"), timeline.json().dump());
    return movie;
}

// Words with a 2.5 s pause after "hello" and a filler: proposals at 1120-3380 (silence) and 4460-4740 (filler).
TranscriptStatus spokenWithGaps()
{
    // The silence keeps a 120 ms margin at each end: 1000 + 120 = 1120 and 3500 - 120 = 3380. The
    // filler reaches 40 ms into the gaps around it: 4500 - 40 = 4460 and 4700 + 40 = 4740. The 500
    // ms gap before "um" is too short to be a silence of its own.
    return {"ready", "", {{0, 1000, "hello"}, {3500, 4000, "well"}, {4500, 4700, "um"}, {4800, 10000, "yes"}}};
}

// Fixes the card options and the 10000 ms length, so a test varies only the action and the ids.
CleanCutWrite run(const fs::path& movie, const std::string& action, std::vector<std::string> ids = {})
{
    return TakeEditor::cleanCut(movie, action, CleanCutOptions::card(), ids, 10000, FileManager::standard());
}

std::vector<std::string> idsOf(const std::vector<CleanCutSpan>& spans)
{
    std::vector<std::string> ids;
    for (const auto& span : spans)
        ids.push_back(span.id);
    return ids;
}

TEST(CleanCutActions, FindStoresProposalsOnceAndKeepsCaptureTimeKeys)
{
    const auto movie = placedTake();
    TakeEditor::storeTranscript(movie, spokenWithGaps(), FileManager::standard());
    // The mixed case is deliberate: the action is matched without regard to case, and the note
    // comes back in lower case.
    const auto found = run(movie, "CleanCut.Find");
    EXPECT_EQ(idsOf(found.spans), (std::vector<std::string>{"clean-silence-1120-3380", "clean-filler-4460-4740"}));
    // No raw sound lies beside this take, so the proposals rest on the transcript alone.
    EXPECT_FALSE(found.usedAudioLevels);
    EXPECT_EQ(found.view.note, "cleancut.find");
    EXPECT_EQ(found.view.undo, 1);
    // Reads the raw file rather than the loaded model, to prove that the event is still stored
    // next to the new proposals.
    const auto timelineFile = nlohmann::json::parse(readText(TakePaths::sibling(movie, "timeline.json")));
    EXPECT_EQ(timelineFile["events"].size(), 1u);
    EXPECT_EQ(timelineFile["cleanCuts"].size(), 2u);

    const auto editorBefore = readText(TakePaths::sibling(movie, "editor.json"));
    EXPECT_EQ(run(movie, "cleancut.find").view.undo, 1) << "an unchanged take writes and records nothing";
    EXPECT_EQ(readText(TakePaths::sibling(movie, "editor.json")), editorBefore);
    EXPECT_EQ(TakeEditor::cleanCuts(movie, FileManager::standard()), found.spans);
}

TEST(CleanCutActions, FindWithoutATranscriptWritesNothingAndTheEditorRefusesWithTheOutcome)
{
    const auto movie = placedTake();
    const auto before = readText(TakePaths::sibling(movie, "timeline.json"));
    const auto found = run(movie, "cleancut.find");
    // cleanCut reports the missing transcript as a note and returns normally; the same action sent
    // through edit below throws that text as an error.
    EXPECT_TRUE(found.spans.empty());
    EXPECT_EQ(found.view.note, "Transcription stopped: no local transcriber is installed");
    EXPECT_EQ(readText(TakePaths::sibling(movie, "timeline.json")), before);
    // editor.json did not exist before the call, so its absence shows that not even an empty undo
    // history was saved.
    EXPECT_FALSE(fs::exists(TakePaths::sibling(movie, "editor.json")));

    EditorCommand find;
    find.action = "cleancut.find";
    EXPECT_THAT([&] { (void)TakeEditor::edit(movie, find, FileManager::standard()); },
        ThrowsError<EditorError>("Transcription stopped: no local transcriber is installed"));
}

TEST(CleanCutActions, ApplyCutsProposalsOutOfTheClipsAndSkipsWhatNoLongerFits)
{
    const auto movie = placedTake();
    TakeEditor::storeTranscript(movie, spokenWithGaps(), FileManager::standard());
    (void)run(movie, "cleancut.find");
    const auto applied = run(movie, "cleancut.apply", {"clean-silence-1120-3380"});
    EXPECT_EQ(applied.view.note, "Applied 1 cut.");
    ASSERT_EQ(applied.view.clips.size(), 2u);
    EXPECT_EQ(applied.view.clips[0], (TimelineClip{"clip-1", 0, 1120}));
    // The part before the cut keeps the old id and the part after it gets a new one, whose value
    // is not fixed; hence only the prefix and the difference are checked.
    EXPECT_TRUE(applied.view.clips[1].id.starts_with("clip-") && applied.view.clips[1].id != "clip-1");
    EXPECT_EQ(applied.view.clips[1].startMs, 3380u);
    const auto pair = TakeEditor::loadPair(movie, 0, FileManager::standard());
    // The new clip remembers which clip it was split from.
    EXPECT_EQ(pair.timeline.cleanCutClipOrigins.at(applied.view.clips[1].id), "clip-1");
    // The trim end follows the first clip, which now stops at 1120, and not the end of the take.
    EXPECT_EQ(pair.timeline.trimEndMs, 1120u);
    EXPECT_EQ(pair.timeline.cleanCuts[0].state, State::applied);
    // The span records the clip and the times it removed.
    EXPECT_EQ(pair.timeline.cleanCuts[0].ranges, (std::vector<TimelineClip>{{"clip-1", 1120, 3380}}));

    // The silence is already applied and therefore skipped, but that does not stop the filler in
    // the same request from being cut.
    const auto again = run(movie, "cleancut.apply", {"clean-silence-1120-3380", "clean-filler-4460-4740"});
    EXPECT_EQ(again.view.note,
        "Applied 1 cut. Skipped 1 cuts because they are no longer proposed, their kept ranges changed, or they would remove "
        "the whole take. Find cuts again.");
    EXPECT_EQ(again.skipped, std::vector<std::string>{"clean-silence-1120-3380"});
    EXPECT_EQ(run(movie, "cleancut.apply", {"nothing"}).view.note,
        "No cuts applied. Find cuts again and select current proposals. Skipped 1 cuts because they are no longer proposed, "
        "their kept ranges changed, or they would remove the whole take. Find cuts again.");
}

TEST(CleanCutActions, OverlappingProposalsInOneRequestApplyTheFirstOnly)
{
    const auto movie = placedTake();
    auto pair = TakeEditor::loadPair(movie, 10000, FileManager::standard());
    pair.timeline.transcript = spokenWithGaps();
    // These proposals are placed by hand because find would merge overlapping ones. Once "a" has
    // removed 2000-4000, the range 3000-5000 that "b" recorded is no longer wholly kept, so "b" is
    // skipped.
    pair.timeline.cleanCuts = {
        {"a", CleanCutSpan::Kind::silence, 2000, 4000, "", State::proposed, {{"clip-1", 2000, 4000}}},
        {"b", CleanCutSpan::Kind::silence, 3000, 5000, "", State::proposed, {{"clip-1", 3000, 5000}}},
        {"whole", CleanCutSpan::Kind::silence, 0, 10000, "", State::proposed, {}},
    };
    TakeEditor::saveAll(movie, pair.timeline, pair.doc, FileManager::standard());
    const auto applied = run(movie, "cleancut.apply", {"a", "b"});
    EXPECT_EQ(applied.skipped, std::vector<std::string>{"b"});
    const auto whole = run(movie, "cleancut.apply", {"whole"});
    EXPECT_EQ(whole.skipped, std::vector<std::string>{"whole"}) << "a cut may not remove the whole take";
    // Still the two clips left by "a"; the refused cut changed nothing.
    EXPECT_EQ(whole.view.clips.size(), 2u);
}

TEST(CleanCutActions, RestoreJoinsTheCutBackUnderTheFirstIdAndKeepsTheUsersSplits)
{
    const auto movie = placedTake();
    auto pair = TakeEditor::loadPair(movie, 10000, FileManager::standard());
    pair.timeline.transcript = spokenWithGaps();
    // The proposal has no recorded ranges, and apply still cuts it by its start and end.
    pair.timeline.cleanCuts = {{"cut", CleanCutSpan::Kind::silence, 3000, 4000, "", State::proposed, {}}};
    TakeEditor::saveAll(movie, pair.timeline, pair.doc, FileManager::standard());
    const auto applied = run(movie, "cleancut.apply", {"cut"});
    ASSERT_EQ(applied.view.clips.size(), 2u);
    EXPECT_EQ(applied.view.clips[0], (TimelineClip{"clip-1", 0, 3000}));

    const auto restored = run(movie, "cleancut.restore", {"cut"});
    // The two pieces and the range between them touch again, so they become one clip under the id
    // clip-1, equal to the untouched take.
    EXPECT_EQ(restored.view.clips, std::vector<TimelineClip>{TimelineClip::full(10000)});
    EXPECT_EQ(restored.spans[0].state, State::restored);
    EXPECT_EQ(run(movie, "cleancut.restoreall").view.undo, restored.view.undo) << "nothing applied, nothing written";

    auto timeline = TakeEditor::loadPair(movie, 10000, FileManager::standard()).timeline;
    // This timeline is changed in memory only. Filling 3000-4000 joins everything to 0-10000, and
    // the user's own boundary at 6000 then splits it again. The second part takes the id clip-7
    // although that clip used to start at 4000.
    timeline.clips = {{"clip-1", 0, 3000}, {"clip-7", 4000, 10000}};
    timeline.manualBoundaries = {6000};
    EXPECT_EQ(TakeEditor::restoredClips(timeline, EditorDoc{}, {{"clip-1", 3000, 4000}}),
        (std::vector<TimelineClip>{{"clip-1", 0, 6000}, {"clip-7", 6000, 10000}}));
}

TEST(CleanCutActions, DismissRemovesProposalsOnlyAndUndoBringsThemBack)
{
    const auto movie = placedTake();
    TakeEditor::storeTranscript(movie, spokenWithGaps(), FileManager::standard());
    (void)run(movie, "cleancut.find");
    (void)run(movie, "cleancut.apply", {"clean-filler-4460-4740"});
    // One id is still proposed and the other is applied; only the proposed one may go, since the
    // applied span describes a cut that is in the clips.
    const auto dismissed = run(movie, "cleancut.dismiss", {"clean-silence-1120-3380", "clean-filler-4460-4740"});
    EXPECT_EQ(idsOf(dismissed.spans), std::vector<std::string>{"clean-filler-4460-4740"});

    EditorCommand undo;
    undo.action = "undo";
    (void)TakeEditor::edit(movie, undo, FileManager::standard());
    // Undo takes back the dismissal alone, so the silence returns beside the filler.
    EXPECT_EQ(TakeEditor::cleanCuts(movie, FileManager::standard()).size(), 2u);
    EXPECT_THAT([&] { (void)run(movie, "cleancut.undo"); }, ThrowsError<EditorError>("unknown clean cut action: cleancut.undo"));
}

TEST(CleanCutActions, DamagedSideFilesRefuseBeforeAnythingIsWritten)
{
    const auto movie = placedTake();
    // This parses as JSON but has the wrong type for tracks, which must count as damage and not as
    // an empty timeline.
    writeText(TakePaths::sibling(movie, "timeline.json"), R"({"tracks": 5})");
    EXPECT_THAT([&] { (void)run(movie, "cleancut.find"); }, ThrowsError<EditorError>("take.timeline.json is damaged and was not replaced"));
    // The timeline is still damaged here, yet the error now names editor.json, so that file is
    // checked first. An empty file counts as damaged, unlike a file that does not exist.
    writeText(TakePaths::sibling(movie, "editor.json"), "");
    EXPECT_THAT([&] { (void)run(movie, "cleancut.find"); }, ThrowsError<EditorError>("take.editor.json is damaged and was not replaced"));
    EXPECT_EQ(readText(TakePaths::sibling(movie, "editor.json")), "");
    EXPECT_THAT([&] { (void)run(TestHome::path() / "gone.mp4", "cleancut.find"); }, ThrowsError<EditorError>("that take is not on disk"));
}

} // namespace
} // namespace ostrel
