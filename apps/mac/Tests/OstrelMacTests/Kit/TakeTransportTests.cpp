/*
 * Drives a TakeTransport against a FakePlayer whose clock the tests set by hand, then reads the
 * outcome from the seeks and rate on the player and from the transport's shuttle. Play, pause and
 * speed changes are checked right after the call, while reverse ticks and frame steps need the Qt
 * event loop, so those tests wait with qWaitFor first. Each test has its own player and transport,
 * and calls openTake before anything else because reverse and steps count from the player's time.
 */
#include "Kit/TakeTransport.hpp"

#include "Platform/Media/FakePlayer.hpp"

#include "QtTestApplication.hpp"
#include "TestHome.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ostrel {
namespace {

// A player holding a take whose movie is not on disk, so frames last 1/30 s.
void openTake(FakePlayer& player, double seconds, double duration = 10)
{
    (void)player.replace(testing::TestHome::path() / "absent.mp4");
    // With the default of 10 s, a time of 9.99 already counts as the end when play is called.
    player.setDuration(duration);
    player.setTime(seconds);
}

// Steps and waits for the answer (the first step of an item waits for its frame rate).
std::optional<double> stepOnce(TakeTransport& transport, FakePlayer& player, bool forward)
{
    // A flag apart from the value is needed because nullopt is an answer too: a refused or dropped
    // step calls back with it.
    bool answered = false;
    std::optional<double> stepped;
    transport.step(forward, player, [&](std::optional<double> seconds) {
        answered = true;
        stepped = seconds;
    });
    // EXPECT rather than ASSERT, whose bare return does not compile in a function with a result. A
    // timeout fails the test and returns nullopt.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
    return stepped;
}

TEST(TakeTransport, ReversePressesDoubleUpToFourAndTicksBackToTheStart)
{
    FakePlayer player;
    TakeTransport transport;
    openTake(player, 0.12);
    std::vector<float> shuttles;
    QObject::connect(&transport, &TakeTransport::shuttleChanged, [&](TakeShuttle shuttle) { shuttles.push_back(shuttle.value); });

    for (int press = 0; press < 4; ++press)
        transport.reverse(player);
    EXPECT_EQ(shuttles, (std::vector<float>{-1, -2, -4})) << "the fourth press stays at −4 and says nothing";

    // No event loop has run since the first press, so no tick has sought yet and the four seeks
    // below all belong to the next run. The pause also resets the shuttle, or the next press would
    // stay at −4.
    transport.pause(player);
    transport.reverse(player);
    EXPECT_EQ(transport.shuttle().value, -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transport.isTicking(); }, 5000));
    // At −1 each tick goes 0.05 s back: 0.12, 0.07, 0.02, then 0 in place of −0.03.
    ASSERT_EQ(player.seeks().size(), 4u);
    EXPECT_NEAR(player.seeks()[0], 0.07, 1e-9);
    EXPECT_NEAR(player.seeks()[1], 0.02, 1e-9);
    EXPECT_EQ(player.seeks()[2], 0);
    EXPECT_EQ(player.seeks()[3], 0) << "the tick at 0 seeks there once more, then stops";
    EXPECT_EQ(transport.shuttle(), TakeShuttle::stopped());
}

TEST(TakeTransport, ReverseEndsWhenThePlayerIsStartedElsewhereAndFollowsHostSeeks)
{
    FakePlayer player;
    TakeTransport transport;
    openTake(player, 5);
    transport.reverse(player);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.seeks().empty(); }, 5000));
    player.setTime(8); // a host seek, 3 s away from the reverse position
    // Setting the fake's time records no seek, so the next one counted is the ticker's own, worked
    // out from the new time: 8 − 0.05 = 7.95.
    const auto before = player.seeks().size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.seeks().size() > before; }, 5000));
    EXPECT_NEAR(player.seeks().back(), 7.95, 1e-9) << "reverse continues from where the host put the player";

    // The rate is set on the player and not through the transport, so only a later tick can notice
    // it. That tick has to end the run without touching the rate.
    player.setRate(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transport.isTicking(); }, 5000));
    EXPECT_EQ(transport.shuttle(), TakeShuttle::stopped());
    EXPECT_EQ(player.rate(), 1) << "the player keeps playing";

    transport.releaseReverse(); // not reversing: nothing
    transport.play(2, player);
    transport.reverse(player);
    EXPECT_EQ(transport.shuttle().value, -1);
    EXPECT_EQ(player.rate(), 0) << "reverse from forward play pauses and starts at −1";
    // Both checks follow with no event loop in between, so halt has to stop the ticker and reset
    // the shuttle before it returns.
    transport.halt();
    EXPECT_FALSE(transport.isTicking());
    EXPECT_EQ(transport.shuttle(), TakeShuttle::stopped());
}

TEST(TakeTransport, PlayStartsOverOnlyAtTheEnd)
{
    FakePlayer player;
    TakeTransport transport;
    openTake(player, 0);
    transport.play(1.5f, player);
    EXPECT_TRUE(player.seeks().empty());
    EXPECT_EQ(player.rate(), 1.5f);
    EXPECT_EQ(transport.shuttle().value, 1.5f);

    // 0.01 s before the end is less than a frame, so play seeks to 0 once; from time 0 above it
    // did not seek at all.
    player.setTime(9.99);
    transport.play(1, player);
    EXPECT_EQ(player.seeks(), std::vector<double>{0});
}

// The editor timeline, the review pane and the library page all press space and shuttle through
// these two, so the rule the speed menu tests is the one each player runs.
TEST(TakeTransport, SpacePausesAnyPlayAndResumesAtNormalSpeedWhileShuttleForwardDoubles)
{
    FakePlayer player;
    TakeTransport transport;
    openTake(player, 2);
    EXPECT_EQ(transport.shuttleForward(player), 1) << "from a paused player, 1×";
    EXPECT_EQ(transport.shuttleForward(player), 2);
    EXPECT_EQ(transport.shuttleForward(player), 4);
    EXPECT_EQ(transport.shuttleForward(player), 4) << "4× is the most";
    EXPECT_EQ(player.rate(), 4);

    const TakeSpeedStep paused = transport.pressSpace(1.5f, player);
    EXPECT_FALSE(paused.playing);
    EXPECT_EQ(player.rate(), 0);
    const TakeSpeedStep resumed = transport.pressSpace(1.5f, player);
    EXPECT_TRUE(resumed.playing);
    EXPECT_EQ(resumed.speed.value, 1) << "space resumes at 1×, whatever the menu showed";
    EXPECT_EQ(player.rate(), 1);

    // Reversing holds the player's own rate at 0, so pressSpace cannot go by the rate alone: it
    // would take the run for a pause and start playing.
    transport.reverse(player);
    ASSERT_TRUE(transport.shuttle().reversing());
    EXPECT_FALSE(transport.pressSpace(1, player).playing) << "a reverse run counts as playing: space stops it";
    EXPECT_FALSE(transport.shuttle().reversing());
}

TEST(TakeTransport, QuickStepsAddUpBeforeTheSeeksLand)
{
    FakePlayer player;
    TakeTransport transport;
    openTake(player, 10, 20);
    // The second step adds to the first one's target: 10 + 1/30 = 10.0333, then + 1/30 = 10.0667.
    const auto first = stepOnce(transport, player, true);
    const auto second = stepOnce(transport, player, true);
    ASSERT_TRUE(first && second);
    EXPECT_NEAR(*first, 10.0333, 1e-4);
    EXPECT_NEAR(*second, 10.0667, 1e-4);
    EXPECT_TRUE(transport.isWatchingSteps());

    // The player seen far from the run closes it: the next step counts from there.
    player.setTime(3);
    // Reports the jump to the observers. Once the watch has ended, a step back gives 3 − 1/30 =
    // 2.9667 and not a time near 10.03.
    player.tickObservers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transport.isWatchingSteps(); }, 5000));
    EXPECT_NEAR(stepOnce(transport, player, false).value_or(-1), 3 - 1.0 / 30, 1e-9);

    player.setTime(0);
    // Closes the run by hand, so that the next step counts from the time just set and not from the
    // last step's target.
    transport.forgetStep();
    EXPECT_EQ(stepOnce(transport, player, false), 0.0) << "a step back at 0 stays at 0";
    transport.forgetStep();
    player.setTime(19.99);
    // 19.99 + 1/30 would be 20.0233, past the duration of 20, so the target is cut to exactly 20.
    EXPECT_EQ(stepOnce(transport, player, true), 20.0) << "a step within a frame of the end lands on it";
}

TEST(TakeTransport, StepsAreRefusedWhilePlayingAndDroppedForAReplacedItem)
{
    FakePlayer player;
    TakeTransport transport;
    openTake(player, 2);
    transport.play(1, player);
    EXPECT_EQ(stepOnce(transport, player, true), std::nullopt);
    EXPECT_TRUE(player.seeks().empty());

    transport.pause(player);
    openTake(player, 2); // a new item: its frame rate has to be read
    bool answered = false;
    // Starts with a value, so the nullopt checked below can only have come from the callback.
    std::optional<double> stepped = 1;
    transport.step(true, player, [&](std::optional<double> seconds) {
        answered = true;
        stepped = seconds;
    });
    // The path is the same as before, so the transport has to notice the replacement itself and
    // not a changed file name. The waiting step is still answered, but without a seek.
    openTake(player, 4); // replaced while the step waits
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
    EXPECT_EQ(stepped, std::nullopt);
    EXPECT_TRUE(player.seeks().empty());
}

TEST(TakeTransport, StepsWhileReversingMoveTheReversePosition)
{
    FakePlayer player;
    TakeTransport transport;
    openTake(player, 5);
    // Without this the step below would wait for the frame rate, and ticks in the meantime would
    // take 0.05 s each off the position it starts from.
    ASSERT_TRUE(stepOnce(transport, player, true)); // learns the frame rate
    player.setTime(5);
    transport.reverse(player);
    EXPECT_NEAR(stepOnce(transport, player, false).value_or(-1), 5 - 1.0 / 30, 1e-9);
    const auto before = player.seeks().size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.seeks().size() > before; }, 5000));
    // 5 − 0.0333 − 0.05 = 4.9167; a ticker that had missed the step would seek to 4.95.
    EXPECT_NEAR(player.seeks().back(), 5 - 1.0 / 30 - 0.05, 1e-9) << "the ticker continues from the stepped frame";
    transport.pause(player);
}

} // namespace
} // namespace ostrel
