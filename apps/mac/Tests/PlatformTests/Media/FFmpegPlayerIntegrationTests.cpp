/*
 * Plays generated movies through FFmpegPlayer and checks seeking, timing, observers, volume and
 * compositions. Most tests use the fixture's fake outputs, main executor and timer, so sound time
 * and timer time pass only when a test advances them, while decoding is waited for with `until`.
 * Pictures are identified by the frame number in their stripes or by their centre colour, and
 * sound by its RMS level over a stretch of the interleaved stereo samples heard. The last test
 * plays to a sound server instead and listens on a second thread.
 */
#include "Platform/AudioPlayback/FakeAudioOutput.hpp"
#include "Platform/AudioPlayback/PulseAudioOutput.hpp"
#include "Platform/Media/FFmpegPlayer.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FakeMainTimer.hpp"

#include "SinkRecording.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::makeMovie;
using testing::TestHome;
using testing::until;

constexpr double frameRate = 30;

// Eight seconds at 30 fps whose luma spells the frame index in binary, lossless, a key frame every
// 60: eight stripes 8 pixels wide, stripe k white when bit k of the index is set.
fs::path countingMovie()
{
    const auto movie = TestHome::path() / "counting.mp4";
    // For frame 5, binary 101, stripes 0 and 2 are white. Eight bits are enough for the 240
    // frames, and lossless coding keeps the stripe edges sharp.
    makeMovie(movie, {"-f", "lavfi", "-i", "color=c=black:s=64x48:r=30:d=8", "-vf",
        "geq=lum='if(mod(floor(N/pow(2,floor(X/8))),2),235,16)':cb=128:cr=128", "-c:v", "libx264", "-qp", "0",
        "-g", "60", "-pix_fmt", "yuv420p"});
    return movie;
}

// A colour-tagged take: `colour` pictures and a 440 Hz sine at half scale (mono, so heard at −3 dB
// in each of the two channels).
fs::path colouredTake(const std::string& name, const std::string& colour, int seconds)
{
    // The name becomes the file name, so takes used side by side need different names.
    const auto movie = TestHome::path() / (name + ".mp4");
    const auto length = std::to_string(seconds);
    // Half scale less 3 dB is an amplitude of about 0.354 in each channel, an RMS of 0.25; that is
    // why the tests expect a full-volume tone above 0.2.
    makeMovie(movie, {"-f", "lavfi", "-i", "color=c=" + colour + ":s=64x48:r=30:d=" + length, "-f", "lavfi", "-i",
        "sine=frequency=440:sample_rate=48000:duration=" + length, "-filter:a", "volume=4", "-c:v", "libx264", "-preset",
        "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k", "-shortest"});
    return movie;
}

// The frame index a counting picture spells.
int frameIndex(const PlayerFrame& frame)
{
    int index = 0;
    for (int bit = 0; bit < 8; ++bit) {
        // Reads the green byte in the middle of each stripe, on the middle row, away from the
        // stripe edges. For bit 2 of a 64 by 48 frame that is pixel 24 × 64 + 20, byte 6225. The
        // rows are taken as packed, with no padding.
        const auto green = frame.bgra[(static_cast<std::size_t>(frame.height / 2) * frame.width + bit * 8 + 4) * 4 + 1];
        if (green > 128)
            index |= 1 << bit;
    }
    return index;
}

struct Centre {
    int blue = 0;
    int green = 0;
    int red = 0;
};

Centre centreOf(const PlayerFrame& frame)
{
    const auto* pixel = &frame.bgra[(static_cast<std::size_t>(frame.height / 2) * frame.width + frame.width / 2) * 4];
    return {pixel[0], pixel[1], pixel[2]};
}

// Takes the half-open range `from` to `to` of single floats, not of stereo frames, and `to` must
// not pass the end of `samples`. The divisor is at least 1, so an empty range gives 0.
double rms(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t index = from; index < to; ++index)
        sum += double(samples[index]) * samples[index];
    return std::sqrt(sum / double(std::max<std::size_t>(to - from, 1)));
}

class FFmpegPlayerIntegration : public ::testing::Test {
protected:
    FakeAudioOutputs outputs;
    FakeMainExecutor main;
    FakeMainTimer timer;

    bool loaded(FFmpegPlayer& player)
    {
        // The duration turning finite is taken as the sign that the item has loaded.
        return until([&] { return std::isfinite(player.duration()); }, 10s, &main);
    }

    // Seeks and waits for the seek's own completion.
    bool seekAndWait(FFmpegPlayer& player, double seconds)
    {
        // Empty means the completion has not been called yet, which is kept apart from a call with
        // false for a seek that was superseded. Only a call with true counts as success.
        std::optional<bool> finished;
        player.seek(seconds, [&](MediaPlayer::ItemId, bool done) { finished = done; });
        return until([&] { return finished.has_value(); }, 10s, &main) && *finished;
    }

    // Lets the fake output hear `duration`, keeping its buffer full the while.
    void hear(std::chrono::milliseconds duration)
    {
        for (auto left = duration; left > 0ms; left -= 10ms) {
            // At 48 kHz each step takes 480 frames, far below the 11000 required in the queue, so
            // the output does not run dry between steps. A failed assertion ends `hear` only, not
            // the test that called it.
            ASSERT_TRUE(until([&] { return outputs.queuedFrames() >= 11000; }, 10s, &main));
            outputs.advance(10ms);
        }
    }
};

TEST_F(FFmpegPlayerIntegration, ExactSeeksLandOnTheFrameThatHoldsTheTime)
{
    FFmpegPlayer player(outputs, main, timer);
    EXPECT_TRUE(std::isnan(player.currentTime()));
    player.replace(countingMovie());
    ASSERT_TRUE(loaded(player));
    EXPECT_NEAR(player.duration(), 8.0, 0.05);
    EXPECT_EQ(player.presentationSize(), (MediaSize{64, 48}));
    // The fixed seed repeats the same targets on each run, so a failure can be reproduced.
    std::mt19937 random(24);
    std::uniform_int_distribution<int> frames(0, 199);
    // Keeps targets off the frame boundaries, where rounding could choose the neighbour. Frame 60
    // with 0.5 gives 60.5 / 30, about 2.017 s.
    std::uniform_real_distribution<double> within(0.05, 0.95);
    for (int seek = 0; seek < 200; ++seek) {
        const int expected = frames(random);
        const double target = (expected + within(random)) / frameRate;
        ASSERT_TRUE(seekAndWait(player, target)) << target;
        const auto frame = player.latestFrame();
        ASSERT_TRUE(frame);
        ASSERT_EQ(frameIndex(*frame), expected) << target;
        // The clock reports the time asked for, not the start of the frame shown.
        EXPECT_DOUBLE_EQ(player.currentTime(), target);
    }
    // Three frame steps from 2 s add up to a hair short of frame 63's start; they mean frame 63.
    double stepped = 2.0;
    for (int step = 0; step < 3; ++step)
        stepped += 1.0 / frameRate;
    // Makes sure the sum really falls short; a plain rounding down would then show frame 62.
    ASSERT_LT(stepped, 63 / frameRate);
    ASSERT_TRUE(seekAndWait(player, stepped));
    EXPECT_EQ(frameIndex(*player.latestFrame()), 63);
}

TEST_F(FFmpegPlayerIntegration, TheNewestSeekWinsAndARetiredItemIsNeverHeardFrom)
{
    FFmpegPlayer player(outputs, main, timer);
    player.replace(countingMovie());
    ASSERT_TRUE(loaded(player));
    std::vector<std::pair<int, bool>> completions;
    player.seek(1.0, [&](MediaPlayer::ItemId, bool finished) { completions.emplace_back(1, finished); });
    player.seek(5.5, [&](MediaPlayer::ItemId, bool finished) { completions.emplace_back(2, finished); });
    EXPECT_EQ(player.status(), MediaPlayer::Status::waiting);
    ASSERT_TRUE(until([&] { return completions.size() == 2; }, 10s, &main));
    // The superseded seek is still answered, with false, and before the newer one. Frame 165 below
    // is 5.5 s × 30.
    EXPECT_EQ(completions, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));
    EXPECT_EQ(frameIndex(*player.latestFrame()), 165);

    bool late = false;
    // Either value would set `late`: once its item is replaced, a seek's completion is not called
    // at all, unlike that of a superseded seek.
    player.seek(3.0, [&](MediaPlayer::ItemId, bool) { late = true; });
    const auto second = player.replace(countingMovie());
    EXPECT_EQ(player.item(), second);
    EXPECT_TRUE(testing::stillFalseAfter([&] { return late; }, 300ms, &main));
}

TEST_F(FFmpegPlayerIntegration, SteppingBackAcrossAGroupOfPicturesShowsFallingFrames)
{
    FFmpegPlayer player(outputs, main, timer);
    player.replace(countingMovie());
    ASSERT_TRUE(loaded(player));
    int previous = 1000;
    // Each step back is 1.5 frames, so the index must fall every time, from 78 to 42 and past the
    // key frame at 60. Targets lie 0.3 or 0.8 into a frame, too far from an edge for the summed
    // rounding to matter.
    for (double at = 2.61; at > 1.4; at -= 0.05) {
        ASSERT_TRUE(seekAndWait(player, at));
        const int index = frameIndex(*player.latestFrame());
        EXPECT_LT(index, previous) << at;
        EXPECT_EQ(index, static_cast<int>(std::floor(at * frameRate + 1e-9))) << at;
        previous = index;
    }
}

TEST_F(FFmpegPlayerIntegration, TheSoundClockMovesTimeByTheRate)
{
    for (const float rate : {2.0f, 0.25f, 4.0f}) {
        SCOPED_TRACE(rate);
        FFmpegPlayer player(outputs, main, timer);
        // Eight seconds leave room for the fastest case, which goes from 0.5 s to 4.5 s while one
        // second is heard.
        player.replace(colouredTake("tone-" + std::to_string(rate), "red", 8));
        ASSERT_TRUE(loaded(player));
        ASSERT_TRUE(seekAndWait(player, 0.5));
        // Setting a rate on a paused item starts it; no call to `play` is needed.
        player.setRate(rate);
        EXPECT_EQ(player.rate(), rate);
        // The start time is read only once the item plays with a full queue, so start-up is not
        // counted in the second that follows.
        ASSERT_TRUE(until([&] { return player.status() == MediaPlayer::Status::playing && outputs.queuedFrames() >= 11000; }, 10s, &main));
        const double before = player.currentTime();
        hear(1000ms);
        EXPECT_NEAR(player.currentTime() - before, rate, 1 / frameRate);
    }
}

// The observers' clock runs 30 times a second while the item loads, plays or seeks, and stops once
// it rests, after a call that says where: a paused take open in a window costs no wake-ups. Each
// move starts it again.
TEST_F(FFmpegPlayerIntegration, TheObserverTicksThirtyTimesASecondWhileTheItemMovesAndStopsAtRest)
{
    FFmpegPlayer player(outputs, main, timer);
    std::vector<double> seen;
    player.addPeriodicObserver([&](MediaPlayer::ItemId, double seconds) { seen.push_back(seconds); });
    EXPECT_EQ(timer.pending(), 0U) << "with no item the observers' clock does not run";
    // Ticks until the clock stops with its picture shown; a decoder that finishes the picture just
    // then wakes it for one more call.
    const auto rests = [&] {
        // At 34 ms each advance is just longer than the 33.3 ms between ticks. All three
        // conditions are needed: an idle timer alone could still have work pending on the main
        // executor or no picture yet.
        return until([&] {
            (void)timer.advance(std::chrono::milliseconds(34));
            return timer.pending() == 0 && main.pending() == 0 && player.latestFrame() != nullptr;
        }, 10s, &main);
    };
    // Draining between the two advances runs work the first one posted, so a clock restarted by
    // that work would show in the second. The count therefore covers two seconds of timer time.
    const auto callsOverASecond = [&] {
        const std::size_t before = seen.size();
        (void)timer.advance(1s);
        (void)main.drain();
        (void)timer.advance(1s);
        return seen.size() - before;
    };
    player.replace(colouredTake("tick", "blue", 6));
    ASSERT_TRUE(loaded(player));
    ASSERT_TRUE(rests()) << "a loaded, paused item rests";
    EXPECT_FALSE(seen.empty()) << "the observer heard where it rests";
    EXPECT_LE(callsOverASecond(), 1U) << "paused, the clock stays still";

    player.play();
    (void)main.drain();
    EXPECT_EQ(timer.advance(1s), 30) << "playing, 30 calls a second";
    player.pause();
    ASSERT_TRUE(rests());
    EXPECT_LE(callsOverASecond(), 1U);

    // A paused seek ticks until it lands, and its last call gives the target.
    bool landed = false;
    player.seek(2.0, [&](MediaPlayer::ItemId, bool finished) { landed = finished; });
    ASSERT_TRUE(until([&] {
        (void)timer.advance(std::chrono::milliseconds(34));
        return landed && timer.pending() == 0 && main.pending() == 0;
    }, 10s, &main));
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.back(), 2.0, 1e-6);

    player.removeItem();
    (void)timer.advance(1s);
    EXPECT_EQ(timer.pending(), 0U) << "the clock stops with the item";

    player.replace(colouredTake("tick", "blue", 6));
    ASSERT_TRUE(loaded(player));
    player.play();
    ASSERT_TRUE(until([&] { return player.status() == MediaPlayer::Status::playing; }, 10s, &main));
    bool done = false;
    player.seek(3.0, [&](MediaPlayer::ItemId, bool finished) { done = finished; });
    // A seek during playback shows as waiting and then returns to playing by itself.
    EXPECT_EQ(player.status(), MediaPlayer::Status::waiting);
    ASSERT_TRUE(until([&] { return done && player.status() == MediaPlayer::Status::playing; }, 10s, &main));
    EXPECT_NEAR(player.currentTime(), 3.0, 0.05);
}

TEST_F(FFmpegPlayerIntegration, VolumeHalvesTheSoundAndMuteSilencesIt)
{
    FFmpegPlayer player(outputs, main, timer);
    player.replace(colouredTake("loud", "green", 6));
    ASSERT_TRUE(loaded(player));
    player.play();
    hear(1000ms);
    const auto full = outputs.heard();
    player.setVolume(0.5f);
    hear(1000ms);
    player.setMuted(true);
    hear(1000ms);
    const auto heard = outputs.heard();
    // One second of sound is 96000 floats, 48000 for each of two channels. Only the second half of
    // each is measured, which leaves a change of volume half a second to come through: index 1
    // gives 144000 to 192000.
    const auto second = [&](int index) { return std::pair{std::size_t(index) * 96000 + 48000, std::size_t(index + 1) * 96000}; };
    const double loud = rms(heard, second(0).first, second(0).second);
    const double half = rms(heard, second(1).first, second(1).second);
    EXPECT_GT(loud, 0.2);
    // Half the amplitude is 20 × log10(0.5), about −6.02 dB.
    EXPECT_NEAR(20 * std::log10(half / loud), -6.02, 1.0);
    EXPECT_LT(rms(heard, second(2).first, second(2).second), 1e-4);
    EXPECT_EQ(full.size() > 0, true);
}

TEST_F(FFmpegPlayerIntegration, ACompositionShowsTheRightTakeAndMixesByGain)
{
    const auto red = colouredTake("red", "red", 2);
    const auto blue = colouredTake("blue", "blue", 2);
    const auto at = [](double seconds) { return MediaTime::fromSeconds(seconds, 600); };
    MediaComposition composition;
    composition.renderSize = {64, 48};
    MediaTrack base;
    // Each range is a start and a length in the source, followed by its place in the composition.
    // Red covers 0 to 2 s and blue 3 to 5 s, so the gap between them must show black and the whole
    // lasts 5 s.
    base.segments = {{red, {at(0), at(2)}, at(0)}, {blue, {at(0), at(2)}, at(3)}};
    MediaTrack over;
    over.layer = 1;
    over.gain = 0.5;
    // Covers 1.0 to 1.5 s with sound from 0.5 s into its source. The base is then 0.5 s further on
    // in its own tone, which is 220 whole cycles at 440 Hz, so the two add up in phase.
    over.segments = {{blue, {at(0.5), at(0.5)}, at(1.0)}};
    MediaTrack quiet;
    // A track with sound only: it plays from 2.2 to 2.8 s inside the gap, and the picture at 2.5 s
    // must stay black.
    quiet.video = false;
    quiet.gain = 0.5;
    quiet.segments = {{red, {at(0.2), at(0.6)}, at(2.2)}};
    composition.tracks = {base, over, quiet};

    FFmpegPlayer player(outputs, main, timer);
    player.replace(composition);
    ASSERT_TRUE(loaded(player));
    EXPECT_NEAR(player.duration(), 5.0, 1e-6);
    const std::vector<std::pair<double, std::string>> expected = {{0.5, "red"}, {1.2, "blue"}, {1.8, "red"}, {2.5, "black"},
        {4.0, "blue"}};
    for (const auto& [time, colour] : expected) {
        SCOPED_TRACE(time);
        ASSERT_TRUE(seekAndWait(player, time));
        const auto centre = centreOf(*player.latestFrame());
        EXPECT_EQ(centre.red > 200, colour == "red");
        EXPECT_EQ(centre.blue > 200, colour == "blue");
        if (colour == "black") {
            EXPECT_LT(centre.red + centre.green + centre.blue, 10);
        }
    }

    // Nothing has been heard yet, so starting from zero makes a sample's position in `heard` its
    // composition time. The 2.9 s played reach past the last stretch measured and stop before blue
    // begins.
    ASSERT_TRUE(seekAndWait(player, 0.0));
    player.play();
    hear(2900ms);
    const auto heard = outputs.heard();
    const auto seconds = [&](double from, double to) { return rms(heard, std::size_t(from * 96000), std::size_t(to * 96000)); };
    const double alone = seconds(0.5, 0.9);
    EXPECT_GT(alone, 0.2);
    // The same tone twice in phase: the layer at gain 0.5 adds half the amplitude.
    EXPECT_NEAR(20 * std::log10(seconds(1.1, 1.4) / alone), 20 * std::log10(1.5), 1.0);
    EXPECT_NEAR(20 * std::log10(seconds(2.3, 2.7) / alone), -6.02, 1.0);
}

TEST(FFmpegPlayerSoundIntegration, ATakePlaysOnTheSoundServer)
{
    const testing::PrivateSink sink;
    ASSERT_TRUE(sink.usable()) << "the sound server loads a null sink";
    PulseAudioOutputs outputs;
    FakeMainExecutor main;
    FakeMainTimer timer;
    FFmpegPlayer player(outputs, main, timer);
    player.replace(colouredTake("heard", "white", 6));
    ASSERT_TRUE(until([&] { return std::isfinite(player.duration()); }, 10s, &main));
    const auto recording = testing::recordTheNullSink();
    ASSERT_NE(recording, nullptr);
    auto* record = recording.get();
    double full = 0;
    // The listener starts before `play` so that it can catch the sound from its beginning. `full`
    // is read only after the join, which makes the thread's write visible here.
    std::thread listener([&] { full = testing::loudestTenth(record, 1.5); });
    player.play();
    listener.join();
    player.setVolume(0.5f);
    double half = 0;
    // The first result is thrown away, so sound still on its way at the old volume does not count.
    listener = std::thread([&] {
        (void)testing::loudestTenth(record, 0.5);
        half = testing::loudestTenth(record, 1.0);
    });
    listener.join();
    player.setMuted(true);
    // Starts loud, so the check for silence passes only if the listener has written a result.
    double silent = 1;
    listener = std::thread([&] {
        (void)testing::loudestTenth(record, 0.5);
        silent = testing::loudestTenth(record, 0.5);
    });
    listener.join();
    EXPECT_GT(full, 0.2);
    EXPECT_NEAR(20 * std::log10(half / full), -6.02, 1.0);
    EXPECT_LT(silent, 1e-3);
    EXPECT_GT(player.currentTime(), 1.0);
}

} // namespace
} // namespace ostrel
