// The record page's System audio card, told its state at every meter tick: it draws itself again
// only when its state changes, and its bars only when their level shows another bar count.
#include "Pages/Record/SourceStrip.hpp"

#include "PaintCount.hpp"
#include "QtTestApplication.hpp"
#include "QtWait.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

TEST(SourceStripTests, TheSystemAudioCardDrawsOnlyWhenItsStateChanges)
{
    SystemAudioCard card;
    card.setState(SystemAudioCard::State::off, std::nullopt);
    card.resize(card.sizeHint());
    card.show();
    const testing::PaintCount paints(card);
    ASSERT_TRUE(testing::untilHandled([&] { return paints.count() > 0; }, 5s));
    (void)testing::untilHandled([] { return false; }, 100ms);
    const int shown = paints.count();

    // A second of ticks while it is Off.
    for (int tick = 0; tick < 30; ++tick)
        card.setState(SystemAudioCard::State::off, std::nullopt);
    EXPECT_FALSE(testing::untilHandled([&] { return paints.count() > shown; }, 300ms));
    EXPECT_FALSE(card.isOn());

    card.setState(SystemAudioCard::State::on, 0.0);
    EXPECT_TRUE(card.isOn());
    ASSERT_TRUE(testing::untilHandled([&] { return paints.count() > shown; }, 5s)) << "turned on, it is drawn";
    (void)testing::untilHandled([] { return false; }, 100ms);
    const int on = paints.count();
    for (int tick = 0; tick < 30; ++tick)
        card.setState(SystemAudioCard::State::on, 0.0);
    EXPECT_FALSE(testing::untilHandled([&] { return paints.count() > on; }, 300ms));
    EXPECT_EQ(card.stateText(), "On");

    // Its sound gone with the sound server: it says it waits, with no bars, and is drawn once.
    card.setState(SystemAudioCard::State::waiting, std::nullopt);
    EXPECT_FALSE(card.isOn());
    EXPECT_EQ(card.stateText(), "Waiting");
    EXPECT_EQ(card.accessibleDescription(), "The system sound went away. Waiting for it to come back.");
    EXPECT_FALSE(card.bars()->isVisibleTo(&card));
    ASSERT_TRUE(testing::untilHandled([&] { return paints.count() > on; }, 5s)) << "waiting, it is drawn";
    (void)testing::untilHandled([] { return false; }, 100ms);
    const int waiting = paints.count();
    for (int tick = 0; tick < 30; ++tick)
        card.setState(SystemAudioCard::State::waiting, std::nullopt);
    EXPECT_FALSE(testing::untilHandled([&] { return paints.count() > waiting; }, 300ms));
}

} // namespace
} // namespace ostrel
