// Sequences of real takes made by ffmpeg: their lengths read from the movies, the edits written to
// the owner's editor document, a filing through the library that moves a take, and the waveform
// of a raw mix that ffmpeg wrote as 16-bit stereo PCM.
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryFiling.hpp"
#include "Support/FileManager.hpp"
#include "Takes/EditSequence.hpp"
#include "Takes/EditorDoc.hpp"
#include "Takes/MovieDuration.hpp"
#include "Takes/StageWaveform.hpp"
#include "Takes/TakePaths.hpp"

#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::TestHome;

// Text that is not valid JSON makes the parse throw, so a damaged document fails the calling test
// instead of passing for an empty one.
EditorDoc editorOf(const fs::path& owner)
{
    return EditorDoc::parse(nlohmann::json::parse(testing::readText(TakePaths::sibling(owner, "editor.json"))));
}

// Handed to EditSequence::read as its source of lengths, so the starts and ends checked below come
// from the encoded movies and need a tolerance.
std::uint64_t lengthOf(const fs::path& take)
{
    return MovieDuration::milliseconds(take);
}

TEST(EditSequenceIntegration, AddsMovesPlacesAndRemovesRealTakes)
{
    const auto folder = TestHome::path() / "takes";
    const auto a = folder / "a.mp4";
    const auto b = folder / "b.mp4";
    const auto c = folder / "c.mp4";
    testing::makeTake(a, 3, 160, 90);
    testing::makeTake(b, 2, 160, 90);
    testing::makeTake(c, 1, 160, 90);

    EditSequence::add(b, a, FileManager::standard());
    EditSequence::add(c, a, FileManager::standard());
    auto sequence = EditSequence::read(a, lengthOf, FileManager::standard());
    ASSERT_EQ(sequence.takes.size(), 3u);
    // The takes run 3, 2 and 1 seconds in a line, so b starts near 3000 and the whole ends near
    // 6000. Encoded lengths may miss the round number by some milliseconds.
    EXPECT_NEAR(static_cast<double>(sequence.takes[1].startMs), 3000, 50);
    EXPECT_NEAR(static_cast<double>(sequence.durationMs()), 6000, 100);
    EXPECT_TRUE(sequence.playsAsComposition());

    // The owner need not stand first: moving b back by one puts it ahead of a, and the document
    // still belongs to a.
    EXPECT_EQ(EditSequence::move(b, -1, a, FileManager::standard()).front(), b);
    EXPECT_EQ(EditSequence::paths(a, FileManager::standard()), (std::vector<fs::path>{b, a, c}));

    // With 0 as the last number the clip comes out about 1000 ms long, which is the full length of
    // c.
    const auto board = EditSequence::place(c, a, 1000, 1, 0, FileManager::standard());
    EXPECT_EQ(board.clips.back().id, "video-" + c.string());
    EXPECT_NEAR(static_cast<double>(board.clips.back().durationMs), 1000, 50);
    sequence = EditSequence::read(a, lengthOf, FileManager::standard());
    ASSERT_EQ(sequence.takes.size(), 3u);
    EXPECT_EQ(sequence.takes[0].url, b);
    // At 1500 both b (0 to 2000, layer 0) and c (1000 to 2000, layer 1) cover the time, and the
    // higher layer wins, so the index is 2.
    EXPECT_EQ(sequence.locate(1500)->index, 2u);
    EXPECT_NEAR(static_cast<double>(*sequence.takes[2].sourceMs), 1000, 50);
    EditSequence::remove(c, a, FileManager::standard());
    EditSequence::remove(b, a, FileManager::standard());
    // Once the owner is the one take left, the document lists no takes and the playhead is back at
    // 0. Removal edits the document and leaves the movies on disk.
    const auto alone = editorOf(a);
    EXPECT_TRUE(alone.takes.empty());
    EXPECT_EQ(alone.sequencePlayheadMs, 0u);
    EXPECT_TRUE(fs::exists(b) && fs::exists(c));
}

TEST(EditSequenceIntegration, ASequenceFollowsATakeTheLibraryFiles)
{
    const LegacyPaths paths{TestHome::path()};
    const auto owner = paths.dotOstrel() / "loose-takes" / "take-20261216-2200.mp4";
    const auto filed = paths.dotOstrel() / "loose-takes" / "take-20261216-2205.mp4";
    testing::makeTake(owner, 1, 160, 90);
    testing::makeTake(filed, 1, 160, 90);
    // The filing below names folder-1, so the catalog has to hold that folder and its project
    // before fileSelection runs.
    testing::writeText(paths.dotOstrel() / "studio-catalog.json",
        nlohmann::json{{"projects", {{{"id", "p1"}, {"name", "Launch"}, {"folders", {"Drafts"}}}}},
            {"folders", {{{"id", "folder-1"}, {"name", "Drafts"}, {"project_id", "p1"}}}}}
            .dump());
    EditSequence::place(filed, owner, 500, 1, 0, FileManager::standard());

    const auto filing = LibraryDesk::fileSelection(paths, {filed.string()}, "folder-1", FileManager::standard());
    ASSERT_FALSE(filing.moves.empty());
    // Each move is applied to the result of the one before, so a take that is moved in several
    // steps is still traced to its last path.
    auto followed = filed.string();
    for (const auto& move : filing.moves)
        followed = TakeLayout::map(followed, {{move.from, move.to}});
    const fs::path moved = followed;
    ASSERT_TRUE(fs::exists(moved));
    // The owner was not in the selection and keeps its path. The filed take is named twice in the
    // document, in the take list and as a clip's source, and both have to change.
    const auto doc = editorOf(owner);
    EXPECT_EQ(doc.takes, (std::vector<std::string>{owner.string(), moved.string()}));
    ASSERT_EQ(doc.compositor.size(), 2u);
    EXPECT_EQ(doc.compositor.back().source, moved.string());
}

TEST(EditSequenceIntegration, AnFFmpegMadeMixGivesFourHundredEightyPeaks)
{
    const auto movie = TestHome::path() / "take.mp4";
    testing::makeTake(movie, 1, 160, 90);
    const auto mix = TestHome::path() / "take.mix.pcm";
    // The sine source of ffmpeg peaks at 1/8 of full scale, so a volume of 4 brings it to 0.5, the
    // value expected of the peaks. The pan copies the one channel to both sides.
    testing::makeMovie(mix, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=10", "-filter:a",
        "volume=4,pan=stereo|c0=c0|c1=c0", "-f", "s16le", "-acodec", "pcm_s16le"});
    const auto peaks = EditorStage::waveform(movie, FileManager::standard());
    // Ten seconds at 48000 Hz are 480000 frames. Spread evenly over 480 peaks that is 1000 frames
    // each, about nine cycles of 440 Hz, enough for each peak to reach the top of the wave.
    ASSERT_EQ(peaks.size(), 480u);
    for (const auto peak : peaks)
        EXPECT_NEAR(peak, 0.5, 0.01);
}

} // namespace
} // namespace ostrel
