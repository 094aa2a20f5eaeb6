/*
 * Drives a PlayheadClock by hand: the rig supplies both the time source and a fake player, so a
 * test sets the player's time, fires its observers and reads the millisecond the clock then shows.
 * The tests cover capping and rounding, a pinned position that overrides the player for a while,
 * the pause callback and the change from one player to another. Nothing waits on real time; a hold
 * runs out because the test moves the rig's time forward.
 */
#include "Pages/Editor/Timeline/PlayheadClock.hpp"
#include "Platform/Media/FakePlayer.hpp"
#include "QtTestApplication.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

struct Rig {
    std::chrono::steady_clock::time_point now {};
    FakePlayer player; // outlives the clock, which stops following it when it goes
    // The lambda reads `now` through `this` at each call, so adding to `now` is enough to age a
    // pin. It also ties the rig to its address, so a Rig must not be copied or moved.
    PlayheadClock clock {nullptr, [this] { return now; }};
    std::vector<std::uint64_t> pauses;

    Rig()
    {
        player.replace(std::filesystem::path("/take.mov"));
        clock.follow(player, [this](std::uint64_t ms) { pauses.push_back(ms); });
    }
    void tick(double seconds)
    {
        player.setTime(seconds);
        player.tickObservers();
    }
};

TEST(PlayheadClock, ShowsThePlayerTimeCappedAtTheProgramLength)
{
    Rig rig;
    // A duration of 0 means no cap: 12.0 s shows 12000 there, but 10000 under a 10000 ms program.
    // 1.2345 s is 1234.5 ms and shows 1235, so the clock rounds where cutting off would give 1234.
    const std::vector<std::tuple<double, std::uint64_t, std::uint64_t>> cases = {
        {-0.2, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {12.0, 10000, 10000},
        {12.0, 0, 12000},
        {1.2345, 0, 1235},
    };
    for (const auto& [seconds, duration, shown] : cases) {
        SCOPED_TRACE(seconds);
        rig.clock.durationMs = duration;
        rig.tick(seconds);
        EXPECT_EQ(rig.clock.ms(), shown);
    }
    QSignalSpy changes(&rig.clock, &PlayheadClock::msChanged);
    rig.tick(1.2345);
    EXPECT_EQ(changes.count(), 0); // the same millisecond notifies nobody
}

TEST(PlayheadClock, HoldsASoughtPositionUntilThePlayerCatchesUpOrTheHoldRunsOut)
{
    Rig rig;
    rig.tick(1.0);
    rig.clock.pin(5000);
    EXPECT_EQ(rig.clock.ms(), 5000u);
    rig.tick(1.0);
    EXPECT_EQ(rig.clock.ms(), 5000u);
    rig.tick(4.97);
    EXPECT_EQ(rig.clock.ms(), 4970u); // within 40 ms: the pin lets go
    // The release is final: a reading 4 s away from the old pin is now shown as it is.
    rig.tick(1.0);
    EXPECT_EQ(rig.clock.ms(), 1000u);

    rig.clock.pin(8000);
    // The player stays 6 s short of the pin, so only time can end the hold. It stands after 1400
    // ms and is over after 1600 ms.
    rig.now += std::chrono::milliseconds(1400);
    rig.tick(2.0);
    EXPECT_EQ(rig.clock.ms(), 8000u);
    rig.now += std::chrono::milliseconds(200);
    rig.tick(2.0);
    EXPECT_EQ(rig.clock.ms(), 2000u);
}

TEST(PlayheadClock, ReportsEachStopOnceWithTheLastPosition)
{
    Rig rig;
    QSignalSpy playing(&rig.clock, &PlayheadClock::playingChanged);
    rig.player.play();
    rig.tick(2.0);
    EXPECT_TRUE(rig.clock.playing());
    rig.player.pause();
    // The stop is reported with the position of the paused reading, 2500, not with the last one
    // while playing, 2000.
    rig.tick(2.5);
    EXPECT_FALSE(rig.clock.playing());
    EXPECT_EQ(rig.pauses, (std::vector<std::uint64_t> {2500}));
    rig.tick(2.5);
    EXPECT_EQ(rig.pauses.size(), 1u); // a second paused reading calls nothing
    EXPECT_EQ(playing.count(), 2);
}

TEST(PlayheadClock, FollowingAgainKeepsOneObserverAndAnotherPlayerTakesOver)
{
    Rig rig;
    std::vector<std::uint64_t> later;
    rig.clock.follow(rig.player, [&later](std::uint64_t ms) { later.push_back(ms); });
    rig.player.play();
    rig.tick(1.0);
    rig.player.pause();
    rig.tick(1.0);
    EXPECT_TRUE(rig.pauses.empty()); // the new callback replaced the first
    EXPECT_EQ(later, (std::vector<std::uint64_t> {1000}));

    rig.clock.pin(9000);
    FakePlayer second;
    second.replace(std::filesystem::path("/other.mov"));
    second.setTime(3.0);
    // No tick comes between this call and the check, so following a player takes over its current
    // time at once.
    rig.clock.follow(second, {});
    EXPECT_EQ(rig.clock.ms(), 3000u); // the pin went with the first player
    rig.tick(7.0);
    EXPECT_EQ(rig.clock.ms(), 3000u); // the first player no longer moves it
    rig.clock.stop();
    second.setTime(4.0);
    second.tickObservers();
    EXPECT_EQ(rig.clock.ms(), 3000u);
}

} // namespace
} // namespace ostrel
