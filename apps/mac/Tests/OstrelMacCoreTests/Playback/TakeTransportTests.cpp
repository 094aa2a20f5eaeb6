/*
 * Checks the arithmetic behind moving through a take: frame steps, shuttling both ways, menu
 * speeds, volume and leaving fullscreen. Shuttle and speed are values whose methods return the
 * next state, so a test feeds one result into the next call. TakeStepClock instead remembers its
 * last target, which makes the order of its calls part of the test. A FakePlayer supplies status,
 * position and item where a rule reads them from a player.
 */
#include "Platform/Media/FakePlayer.hpp"
#include "Playback/TakeFrame.hpp"
#include "Playback/TakeShuttle.hpp"
#include "Playback/TakeSpeed.hpp"
#include "Playback/TakeStepClock.hpp"
#include "Playback/TakeVolume.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

TEST(TakeFrame, StepsOneFrameWithinTheTake)
{
    EXPECT_DOUBLE_EQ(TakeFrame::interval(60.0), 1.0 / 60);
    // A rate below one frame a second counts as unusable, just like zero, infinity and NaN; 0.5
    // would otherwise give a step of two seconds.
    for (const double rate : {0.5, 0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_DOUBLE_EQ(TakeFrame::interval(rate), TakeFrame::fallback) << rate;
    EXPECT_DOUBLE_EQ(TakeFrame::interval(std::nullopt), TakeFrame::fallback);
    // A zero rate falls through to the track's frame duration, but the infinite rate in the next
    // check goes straight to the fallback although the same 0.04 is present.
    EXPECT_DOUBLE_EQ(TakeFrame::interval(TakeFrame::TrackTiming{0.0, 0.04}), 0.04);
    EXPECT_DOUBLE_EQ(TakeFrame::interval(TakeFrame::TrackTiming{INFINITY, 0.04}), TakeFrame::fallback);
    EXPECT_DOUBLE_EQ(TakeFrame::interval(TakeFrame::TrackTiming{std::nullopt, 2.0}), TakeFrame::fallback);
    EXPECT_DOUBLE_EQ(TakeFrame::step(0.01, 10, 1.0 / 30, false), 0);
    EXPECT_DOUBLE_EQ(TakeFrame::step(9.99, 10, 1.0 / 30, true), 10);
    // An interval that is not a number is replaced by 1/30 s, so the step still moves and NaN
    // never reaches the position.
    EXPECT_DOUBLE_EQ(TakeFrame::step(1, 10, NAN, true), 1 + 1.0 / 30);
}

TEST(TakeStepClock, CountsFromTheLastTargetUntilThePlayerMovesElsewhere)
{
    TakeStepClock clock;
    EXPECT_DOUBLE_EQ(clock.advance(5.0, 10, 0.04, true), 5.04);
    // The player still reports 5.0 because its seek has not landed, so the step counts from the
    // remembered 5.04. Counting from the player would give 5.04 again and lose a key press.
    EXPECT_DOUBLE_EQ(clock.advance(5.0, 10, 0.04, true), 5.08);
    EXPECT_DOUBLE_EQ(clock.advance(5.08, 10, 0.04, true), 5.12);
    EXPECT_DOUBLE_EQ(clock.advance(7.0, 10, 0.04, true), 7.04);
}

TEST(TakeShuttle, DoublesUpToTheCapAndStepsBackToTheStart)
{
    std::vector<float> forward;
    TakeShuttle shuttle;
    for (int press = 0; press < 4; ++press)
        forward.push_back((shuttle = shuttle.pressingForward()).value);
    EXPECT_EQ(forward, (std::vector<float>{1, 2, 4, 4}));
    std::vector<float> reverse;
    shuttle = TakeShuttle::stopped();
    for (int press = 0; press < 4; ++press)
        reverse.push_back((shuttle = shuttle.pressingReverse()).value);
    EXPECT_EQ(reverse, (std::vector<float>{-1, -2, -4, -4}));
    // A change of direction starts again at single speed: from -4 a forward press gives 1, not -2.
    EXPECT_EQ(shuttle.pressingForward().value, 1);
    EXPECT_EQ((TakeShuttle{2}.pressingReverse().value), -1);
    EXPECT_EQ((TakeShuttle{2}.pressingForward(true).value), 1);

    // At -1 a tick goes back 0.05 s, so at -2 it would pass zero from 0.03 and is held at 0. The
    // shuttle keeps its -2 on that tick and stops on the next one, which starts from 0.
    const auto tick = TakeShuttle{-2}.steppingReverse(0.03);
    EXPECT_EQ(tick, (TakeShuttle::Tick{0, TakeShuttle{-2}}));
    EXPECT_EQ(tick.shuttle.steppingReverse(0), (TakeShuttle::Tick{0, TakeShuttle::stopped()}));
    EXPECT_DOUBLE_EQ(TakeShuttle{-1}.steppingReverse(1).time, 0.95);
    EXPECT_TRUE(TakeShuttle::borrowed(5, 5.31, 2));
    EXPECT_FALSE(TakeShuttle::borrowed(5, 5.29, 2));
    EXPECT_TRUE(TakeShuttle::releasedByNativePlayback(MediaPlayer::Status::waiting, true));
    EXPECT_FALSE(TakeShuttle::releasedByNativePlayback(MediaPlayer::Status::paused, true));
    EXPECT_FALSE(TakeShuttle::releasedByNativePlayback(MediaPlayer::Status::playing, false));
    EXPECT_TRUE(TakeShuttle::engaged(0, true));

    const std::vector<std::pair<float, std::string>> titles = {{0.5f, "0.5×"}, {1.0004f, "1×"}, {3, "3×"}, {-4, "-4×"},
        {2.5f, "2.5×"}, {0.3f, "0.3×"}};
    for (const auto& [rate, title] : titles)
        EXPECT_EQ(TakeShuttle::title(rate), title) << rate;
}

TEST(TakeSpeed, StaysOnTheMenuAndTheSpaceBarResumesAtNormalSpeed)
{
    EXPECT_EQ(TakeSpeed(3).value, 1);
    // A rate close to a menu entry snaps to it, while one off the menu, such as 3, becomes normal
    // speed.
    EXPECT_EQ(TakeSpeed(1.4995f).value, 1.5f);
    EXPECT_EQ(TakeSpeed(2).title(), "2×");
    EXPECT_EQ(TakeSpeed(2).pressingSpace(false), (TakeSpeedStep{TakeSpeed::normal(), true}));
    EXPECT_EQ(TakeSpeed(2).pressingSpace(true), (TakeSpeedStep{TakeSpeed(2), false}));
    EXPECT_EQ(TakeSpeed(2).choosing(0.5f, false).rate(), 0);
    EXPECT_EQ(TakeSpeed::openingLibraryTake(true).rate(), 1);
    EXPECT_TRUE(TakeSpeed::reachedEnd(9.97, 10));
    EXPECT_FALSE(TakeSpeed::reachedEnd(9.96, 10));
    // An unknown length of zero must not count as finished, though position and duration are
    // equal.
    EXPECT_FALSE(TakeSpeed::reachedEnd(0, 0));
}

TEST(TakeSpeed, ReadsThePlayersItem)
{
    FakePlayer player;
    player.setDuration(10);
    EXPECT_FALSE(TakeSpeed::reachedEnd(player));
    (void)player.replace("/takes/take.mp4");
    player.setTime(9.98);
    EXPECT_TRUE(TakeSpeed::reachedEnd(player));
    EXPECT_FALSE(TakeSpeed::isPlaying(player.status()));
    player.play();
    EXPECT_TRUE(TakeSpeed::isPlaying(player.status()));
    player.removeItem();
    // No new time is set before this check, so the answer changes through the removal of the item
    // alone.
    EXPECT_FALSE(TakeSpeed::reachedEnd(player));
}

TEST(TakeVolume, SnapsToTwentiethsAndMuteSilences)
{
    // Halves round up: 0.625 is 12.5 twentieths, which becomes 13, or 0.65. NaN gives full volume.
    const std::vector<std::pair<double, float>> levels = {{0.53, 0.55f}, {0.625, 0.65f}, {-1, 0}, {2, 1}, {NAN, 1}};
    for (const auto& [requested, level] : levels)
        EXPECT_FLOAT_EQ(TakeVolume::level(requested), level) << requested;
    EXPECT_EQ(TakeMute::heard(0.5, true), 0);
    EXPECT_EQ(TakeMute::label(true), "Unmute");
    EXPECT_FALSE(TakeFullscreen::leaves(true, 53, false, false, true, false));
    EXPECT_TRUE(TakeFullscreen::leaves(true, 53, false, false, false, false));
    EXPECT_FALSE(TakeFullscreen::leaves(false, 53, false, false, false, false));
}

} // namespace
} // namespace ostrel
