/*
 * Builds edits from movies encoded on the spot, plays them through a real FFmpegPlayer and judges
 * the result by single pixels of the decoded frames. An EditSequence becomes a SequenceItem in
 * `built`, goes into the player through `install`, and `frameAt` seeks and hands back the picture.
 * Sound output, main executor and timer are fakes, and each wait is passed the fake executor.
 * Takes are told apart by colour: one is a test pattern, the other is red throughout.
 */
#include "Pages/Editor/Timeline/SequenceLoader.hpp"
#include "Platform/AudioPlayback/FakeAudioOutput.hpp"
#include "Platform/Media/FFmpegPlayer.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FakeMainTimer.hpp"
#include "Support/FileManager.hpp"

#include "QtTestApplication.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::makeMovie;
using testing::TestHome;
using testing::until;

// A: testsrc2 640 × 360 with 440 Hz, 10 s. B: red with 880 Hz, 5 s.
fs::path takeA()
{
    const auto movie = TestHome::path() / "a.mp4";
    // `-shortest` ends the file with the shorter stream, so neither picture nor sound outlasts the
    // other.
    makeMovie(movie, {"-f", "lavfi", "-i", "testsrc2=s=640x360:r=30:d=10", "-f", "lavfi", "-i", "sine=frequency=440:duration=10",
        "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    return movie;
}

fs::path takeB()
{
    const auto movie = TestHome::path() / "b.mp4";
    makeMovie(movie, {"-f", "lavfi", "-i", "color=c=red:s=640x360:r=30:d=5", "-f", "lavfi", "-i", "sine=frequency=880:duration=5",
        "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    return movie;
}

struct Centre {
    int red = 0;
    int green = 0;
    int blue = 0;
    // The limits leave room for the loss in going to yuv420p and back, after which pure red need
    // not be exactly 255, 0, 0.
    [[nodiscard]] bool isRed() const { return red > 200 && green < 60 && blue < 60; }
};

// Reads one pixel at the given fractions of the picture. Both must stay below 1, as 1.0 would land
// one past the last column or row. In a 640 × 360 frame, 0.5 and 0.8 give column 320 and row 288.
// Rows are stepped by bytesPerRow, which may be longer than width × 4.
Centre centreOf(const PlayerFrame& frame, double fx = 0.5, double fy = 0.5)
{
    const auto x = static_cast<std::size_t>(frame.width * fx);
    const auto y = static_cast<std::size_t>(frame.height * fy);
    const auto* pixel = &frame.bgra[y * frame.bytesPerRow + x * 4];
    // The bytes lie in the order blue, green, red, so they are taken from the back.
    return {pixel[2], pixel[1], pixel[0]};
}

// `startMs` is a place on the edit's timeline, not within the movie: `take(b, 10000, 5000)` plays
// the 5 s movie from its beginning at 10 s.
SequenceTake take(const fs::path& movie, std::uint64_t startMs, std::uint64_t durationMs, std::int64_t layer = 0)
{
    return {movie, startMs, durationMs, layer, false, durationMs};
}

class SequencePlaybackIntegration : public ::testing::Test {
protected:
    // The player is built from these three fakes, so they are declared before it and destroyed
    // after it.
    FakeAudioOutputs outputs;
    FakeMainExecutor main;
    FakeMainTimer timer;
    FFmpegPlayer player {outputs, main, timer};

    std::optional<SequenceItem> built(const EditSequence& sequence)
    {
        return SequencePlayer::item(sequence, SequenceSources::onDisk(FileManager::standard()));
    }

    // The picture at `seconds` once the exact seek there has completed.
    std::shared_ptr<const PlayerFrame> frameAt(double seconds)
    {
        // Empty while the seek is under way, then whatever the player reports. Both a timeout and
        // a reported false give a null frame, so callers assert on the frame before they read a
        // pixel.
        std::optional<bool> finished;
        player.seek(seconds, [&](MediaPlayer::ItemId, bool done) { finished = done; });
        if (!until([&] { return finished.has_value(); }, 10s, &main) || !*finished)
            return nullptr;
        return player.latestFrame();
    }

    bool install(const SequenceItem& item)
    {
        SequenceLoader::install(player, item);
        // A duration that is not finite counts as not loaded yet. Seeking starts only after this
        // has returned true.
        return until([&] { return std::isfinite(player.duration()); }, 10s, &main);
    }
};

TEST_F(SequencePlaybackIntegration, ALineOfTwoTakesTurnsRedAtTheSecondTakesStart)
{
    const auto a = takeA();
    const auto b = takeB();
    const auto item = built(EditSequence(a, {take(a, 0, 10000), take(b, 10000, 5000)}));
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->layered);
    ASSERT_TRUE(install(*item));
    EXPECT_NEAR(player.duration(), 15.0, 0.05);
    EXPECT_EQ(player.presentationSize(), (MediaSize {640, 360}));
    // A frame lasts about 33 ms at 30 frames a second, so 50 ms before the join and 40 ms after it
    // are each more than one frame away from it.
    const auto before = frameAt(9.95);
    ASSERT_TRUE(before);
    EXPECT_FALSE(centreOf(*before).isRed());
    const auto after = frameAt(10.04);
    ASSERT_TRUE(after);
    EXPECT_TRUE(centreOf(*after).isRed());
}

TEST_F(SequencePlaybackIntegration, ALayeredTakeShowsOnlyWhileItsClipLasts)
{
    const auto a = takeA();
    const auto b = takeB();
    // The red take covers 2 to 7 s on layer 1, so the frames at 1, 3 and 8 s fall before, within
    // and after it. The compositor's clips repeat the times and layers of the takes, and the card
    // lies on top for the whole 10 s.
    const EditSequence sequence(a, {take(a, 0, 10000), take(b, 2000, 5000, 1)},
        TimelineCompositor {{CompositorClip("take-0", "video", 0, 0, 10000, a.string(), 1.0),
            CompositorClip("take-1", "video", 1, 2000, 5000, b.string(), 1.0),
            CompositorClip("title", "card", 2, 0, 10000, "Part one", 1.0)}});
    const auto item = built(sequence);
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->layered);
    ASSERT_TRUE(install(*item));
    // Below the card's band, which lies over rows 128 to 187 of the 640 × 360 picture.
    const double below = 0.8;
    const auto early = frameAt(1.0);
    ASSERT_TRUE(early);
    EXPECT_FALSE(centreOf(*early, 0.5, below).isRed());
    const auto during = frameAt(3.0);
    ASSERT_TRUE(during);
    EXPECT_TRUE(centreOf(*during, 0.5, below).isRed());
    // Column 576 at about row 150 lies within the card's band. Full red with 55 % left is 255 ×
    // 0.55, about 140.
    const auto band = centreOf(*during, 0.9, 150.0 / 360.0);
    EXPECT_NEAR(band.red, 140, 6); // red under 45 % black
    EXPECT_LT(band.green + band.blue, 20);
    // QImage only wraps the frame's bytes; `copy` gives the screenshot pixels of its own. On a
    // little-endian machine Format_ARGB32 lies in memory as blue, green, red, alpha, which matches
    // the frame.
    testing::saveScreenshot(QImage(during->bgra.data(), during->width, during->height,
                                static_cast<qsizetype>(during->bytesPerRow), QImage::Format_ARGB32)
                                .copy(),
        QStringLiteral("layered-edit-at-3s"));
    const auto late = frameAt(8.0);
    ASSERT_TRUE(late);
    EXPECT_FALSE(centreOf(*late, 0.5, below).isRed());
}

TEST_F(SequencePlaybackIntegration, ASoundOnlyEditGivesNoItemAndATurnedTakeStandsUpright)
{
    const auto voice = TestHome::path() / "voice.m4a";
    makeMovie(voice, {"-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-c:a", "aac"});
    EXPECT_FALSE(built(EditSequence(voice, {take(voice, 0, 3000)})));
    EXPECT_FALSE(built(EditSequence(voice, {take(voice, 0, 3000)},
        TimelineCompositor {{CompositorClip("voice", "audio", 0, 0, 3000, voice.string(), 1.0)}})));

    // Red on top, blue below, then turned a quarter clockwise by its tag: red ends up on the right.
    const auto plain = TestHome::path() / "halves.mp4";
    // Stacking two 320 × 240 pictures gives 320 × 480, which is squeezed back to 320 × 240, so
    // each colour fills half the height.
    makeMovie(plain, {"-f", "lavfi", "-i", "color=c=red:s=320x240:r=30:d=2", "-f", "lavfi", "-i", "color=c=blue:s=320x240:r=30:d=2",
        "-filter_complex", "[0][1]vstack,scale=320:240", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    const auto turned = TestHome::path() / "turned.mp4";
    // `-c copy` leaves the coded picture as it is and changes only the tag, so the turning is left
    // to playback. That is why the expected render size has its sides swapped, 240 × 320.
    makeMovie(turned, {"-i", plain.string(), "-c", "copy", "-metadata:s:v:0", "rotate=270"});
    const auto item = built(EditSequence(turned, {take(turned, 0, 2000)},
        TimelineCompositor {{CompositorClip("take-0", "video", 0, 0, 2000, turned.string(), 1.0),
            CompositorClip("t", "text", 1, 0, 2000, "Upright", 1.0)}}));
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->layered);
    EXPECT_EQ(item->composition.renderSize, (MediaSize {240, 320}));
    ASSERT_TRUE(install(*item));
    const auto frame = frameAt(1.0);
    ASSERT_TRUE(frame);
    // Both points lie at the same height, at columns 48 and 192, on either side of the middle at
    // 120. Without the turn both would fall in the lower half and have one colour, so a difference
    // shows that the tag was obeyed. The sum of red and blue rules out a black left side.
    const auto left = centreOf(*frame, 0.2, 0.8);
    const auto right = centreOf(*frame, 0.8, 0.8);
    EXPECT_GT(left.red + left.blue, 150);
    EXPECT_NE(left.isRed(), right.isRed());
}

} // namespace
} // namespace ostrel
