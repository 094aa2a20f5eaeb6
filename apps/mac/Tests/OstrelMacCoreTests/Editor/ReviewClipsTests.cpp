/*
 * Drives the clip board of a take through present, change, add, remove and select, and compares
 * the returned board with the timeline.json beside the movie. The tests plant side files with
 * writeClips or raw text, make one call, then read the file back with recorded or byte for byte.
 * Indexes passed in refer to the spans the board shows, not to the clips in the file. The calls
 * that store something also read editor.json, whose damage stops the write and whose copy of the
 * timeline has to follow.
 */
#include "Editor/ReviewClips.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Takes/EditorDoc.hpp"
#include "Support/EditorError.hpp"
#include "Takes/TakePaths.hpp"
#include "Support/FileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using ReviewClips::Board;
using testing::readText;
using testing::TestHome;
using testing::ThrowsError;
using testing::writeText;

fs::path placedTake()
{
    return testing::fakeTake("takes/take.mp4");
}

void writeClips(const fs::path& movie, std::vector<TimelineClip> clips, std::uint64_t durationMs = 10000)
{
    // Starting from a complete quick timeline keeps the file parseable whatever the clips are.
    // Writing it directly, past the board's own checks, is what lets tests plant clips that change
    // and add would refuse.
    auto timeline = TimelineDocument::quick(movie.string(), durationMs, TranscriptStatus::unavailable());
    timeline.clips = std::move(clips);
    writeText(TakePaths::sibling(movie, "timeline.json"), timeline.json().dump());
}

TimelineDocument recorded(const fs::path& movie)
{
    // Reading from disk makes assertions see what was stored, not what a call returned.
    return TimelineDocument::parse(nlohmann::json::parse(readText(TakePaths::sibling(movie, "timeline.json"))));
}

std::vector<std::string> ids(const Board& board)
{
    std::vector<std::string> result;
    for (const auto& span : board.spans)
        result.push_back(span.id);
    return result;
}

// GoogleTest builds a new fixture object for every test, so the fake movie is put in place again
// each time before the body runs.
class ReviewBoard : public ::testing::Test {
protected:
    LegacyPaths paths{TestHome::path()};
    fs::path movie = placedTake();
};

TEST_F(ReviewBoard, AFreshTakeShowsOneSpanAndItsFirstChangeWritesTheTimeline)
{
    // No timeline exists yet, so the one span is made from the duration passed in and covers 0 to
    // 10000.
    const auto board = ReviewClips::present(movie, 10000, FileManager::standard());
    ASSERT_EQ(board.spans.size(), 1u);
    EXPECT_EQ(board.spans[0], (ReviewClips::Span{"clip-1", 0, 10000, "Clip 1: 0.0s \u2013 10.0s"}));
    EXPECT_EQ(board.startText, "0.0");
    EXPECT_EQ(board.endText, "10.0");

    (void)LibraryDesk::noteRecovery(paths, "edit", movie.string(), FileManager::standard());
    // This first change has to create the timeline file. It also moves the trim start to the
    // clip's 1500 and closes the recovery entry noted just above.
    const auto changed = ReviewClips::change(movie, 0, 1500, 4000, 10000, paths, FileManager::standard());
    EXPECT_EQ(changed.spans[0].title, "Clip 1: 1.5s \u2013 4.0s");
    const auto timeline = recorded(movie);
    EXPECT_EQ(timeline.clips, (std::vector<TimelineClip>{{"clip-1", 1500, 4000}}));
    EXPECT_EQ(timeline.trimStartMs, 1500u);
    EXPECT_EQ(timeline.transcript.state, "unavailable");
    EXPECT_FALSE(fs::exists(paths.dotOstrel() / "recovery-open.json")) << "the recovery entry is closed";
}

TEST_F(ReviewBoard, RangesAreCheckedBeforeAnythingIsWritten)
{
    // A take of length 0 can be shown with a span from 0 to 0, but storing that range is refused
    // because the end has to be greater than the start, not equal to it.
    writeClips(movie, {{"clip-1", 0, 0}}, 0);
    EXPECT_EQ(ReviewClips::present(movie, 0, FileManager::standard()).spans[0].endMs, 0u);
    EXPECT_THAT([&] { (void)ReviewClips::change(movie, 0, 0, 0, 0, paths, FileManager::standard()); },
        ThrowsError<EditorError>("A clip has to end after it starts."));
    writeClips(movie, {TimelineClip::full(10000)});
    const auto before = readText(TakePaths::sibling(movie, "timeline.json"));
    EXPECT_THAT([&] { (void)ReviewClips::add(movie, 5000, 3000, 10000, paths, FileManager::standard()); },
        ThrowsError<EditorError>("A clip has to end after it starts."));
    // 10001 is one millisecond past the take, so the end may reach the duration and no further.
    EXPECT_THAT([&] { (void)ReviewClips::add(movie, 5000, 10001, 10000, paths, FileManager::standard()); },
        ThrowsError<EditorError>("A clip cannot run past the end of the take."));
    // The range 0 to 10 is valid here, which leaves index 1, on a timeline of one clip, as the
    // sole reason to refuse.
    EXPECT_THAT([&] { (void)ReviewClips::change(movie, 1, 0, 10, 10000, paths, FileManager::standard()); },
        ThrowsError<EditorError>("that clip is not on the timeline"));
    EXPECT_EQ(readText(TakePaths::sibling(movie, "timeline.json")), before);
}

TEST_F(ReviewBoard, AddedRangesTakeTheSmallestFreeIdAndRemovingKeepsTheLastSpan)
{
    writeClips(movie, {{"clip-1", 0, 2000}, {"clip-3", 3000, 5000}});
    EditorDoc doc;
    // clip-2 is held by the editor's removed list. The new range therefore skips 2 as well as the
    // 3 on the timeline and becomes clip-4, so bringing back the removed clip cannot give two
    // clips one id.
    doc.removed = {{"clip-2", 2000, 3000}};
    doc.timeline = recorded(movie);
    writeText(TakePaths::sibling(movie, "editor.json"), doc.json().dump());
    const auto added = ReviewClips::add(movie, 6000, 8000, 10000, paths, FileManager::standard());
    EXPECT_EQ(ids(added), (std::vector<std::string>{"clip-1", "clip-3", "clip-4"}));
    EXPECT_EQ(added.selected, 2);
    EXPECT_EQ(EditorDoc::parse(nlohmann::json::parse(readText(TakePaths::sibling(movie, "editor.json")))).timeline->clips,
        recorded(movie).clips) << "the editor's copy follows";

    // Removing index 1 of three selects the clip that moved into its place. Doing it again removes
    // the last position, so the selection steps back to 0.
    EXPECT_EQ(ReviewClips::remove(movie, 1, 10000, paths, FileManager::standard()).selected, 1);
    const auto last = ReviewClips::remove(movie, 1, 10000, paths, FileManager::standard());
    EXPECT_EQ(ids(last), std::vector<std::string>{"clip-1"});
    EXPECT_EQ(last.selected, 0);
    const auto before = readText(TakePaths::sibling(movie, "timeline.json"));
    // With one span left, a remove changes neither the board nor the bytes on disk, and an index
    // as far out as 7 raises no error.
    EXPECT_EQ(ReviewClips::remove(movie, 7, 10000, paths, FileManager::standard()).spans.size(), 1u);
    EXPECT_EQ(readText(TakePaths::sibling(movie, "timeline.json")), before);
}

TEST_F(ReviewBoard, UnusableClipsAreHiddenAndDroppedByTheNextStore)
{
    // The second clip has a blank id and the third ends at 12000 in a take of 10000, so both are
    // hidden. Index 1 below therefore means clip-4, and storing that change drops the hidden two
    // from the file.
    writeClips(movie, {{"clip-1", 0, 2000}, {" ", 2000, 3000}, {"clip-3", 3000, 12000}, {"clip-4", 5000, 6000}});
    const auto board = ReviewClips::present(movie, 10000, FileManager::standard());
    EXPECT_EQ(ids(board), (std::vector<std::string>{"clip-1", "clip-4"}));
    (void)ReviewClips::change(movie, 1, 4000, 6000, 10000, paths, FileManager::standard());
    EXPECT_EQ(recorded(movie).clips, (std::vector<TimelineClip>{{"clip-1", 0, 2000}, {"clip-4", 4000, 6000}}));
    // select clamps its index to the shown spans: with two of them, 99 becomes 1 and -3 becomes 0.
    EXPECT_EQ(ReviewClips::select(movie, 99, 10000, FileManager::standard()).selected, 1);
    EXPECT_EQ(ReviewClips::select(movie, -3, 10000, FileManager::standard()).selected, 0);
    EXPECT_EQ(ReviewClips::select(movie, 1, 10000, FileManager::standard()).startText, "4.0");
}

TEST_F(ReviewBoard, DamagedSideFilesAreShownAndNeverOverwritten)
{
    // The first text is not JSON and the second is JSON that does not form a timeline. Both are
    // treated alike: present reports the damage on the board, while add throws.
    for (const std::string damaged : {"{ broken", R"({"events": [{"id": "e1"}]})"}) {
        SCOPED_TRACE(damaged);
        writeText(TakePaths::sibling(movie, "timeline.json"), damaged);
        const auto board = ReviewClips::present(movie, 10000, FileManager::standard());
        EXPECT_TRUE(board.spans.empty());
        EXPECT_EQ(board.error, "take.timeline.json is damaged and was not replaced");
        EXPECT_THAT([&] { (void)ReviewClips::add(movie, 0, 10, 10000, paths, FileManager::standard()); },
            ThrowsError<EditorError>("take.timeline.json is damaged and was not replaced"));
        EXPECT_EQ(readText(TakePaths::sibling(movie, "timeline.json")), damaged);
    }
    // With the timeline gone, editor.json is the one damaged file. The check at the end that no
    // timeline exists shows that it is read before anything is written.
    fs::remove(TakePaths::sibling(movie, "timeline.json"));
    writeText(TakePaths::sibling(movie, "editor.json"), "{");
    EXPECT_THAT([&] { (void)ReviewClips::add(movie, 0, 10, 10000, paths, FileManager::standard()); },
        ThrowsError<EditorError>("take.editor.json is damaged and was not replaced"));
    writeText(TakePaths::sibling(movie, "editor.json"), R"({"project": 3})");
    EXPECT_THAT([&] { (void)ReviewClips::add(movie, 0, 10, 10000, paths, FileManager::standard()); }, ThrowsError<EditorError>("damaged"));
    EXPECT_FALSE(fs::exists(TakePaths::sibling(movie, "timeline.json")));
    EXPECT_EQ(ReviewClips::present(TestHome::path() / "gone.mp4", 0, FileManager::standard()).error, "that take is not on disk");
}

TEST(ReviewClipsText, SecondsTextsReadAndWriteWithPointDecimals)
{
    const struct {
        const char* text;
        // Values are rounded to the nearest millisecond with halves going up, so 0.0005 s is 0.5
        // ms and gives 1. 1e400 does not fit a double, and 1e17 s would be 1e20 ms, above the
        // roughly 1.8e19 that 64 unsigned bits hold.
        std::optional<std::uint64_t> ms;
    } cases[] = {{" 1.5 ", 1500}, {"-0", 0}, {"1.2345", 1235}, {"0.0005", 1}, {"+2", 2000}, {"", std::nullopt},
        {"abc", std::nullopt}, {"-1", std::nullopt}, {"1e400", std::nullopt}, {"1e17", std::nullopt}, {"1,5", std::nullopt},
        {"inf", std::nullopt}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(ReviewClips::milliseconds(item.text), item.ms);
    }
    EXPECT_EQ(ReviewClips::secondsText(1500), "1.5");
    EXPECT_EQ(ReviewClips::secondsText(0), "0.0");
}

} // namespace
} // namespace ostrel
