/*
 * Checks a step from one click to another: aim stores the target and the time left behind, observe
 * takes player times until one is near the target, and stepTime says where the next step counts
 * from. A step that is over equals a freshly made one.
 */
#include "Playback/LibraryClickStep.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(LibraryClickStep, AJumpLandsThenEndsWhenThePlayerMovesOn)
{
    LibraryClickStep step;
    step.aim("c", 9000, 2000, std::string("Click 2 of 3"));
    for (const std::uint64_t stale : {2000u, 2080u}) {
        step.observe(stale);
        EXPECT_FALSE(step.landed);
    }
    // 2040 is within 80 of the departure at 2000, so the pending target answers instead.
    EXPECT_EQ(step.stepTime(2040), 9000u);
    step.observe(8950);
    EXPECT_TRUE(step.landed);
    EXPECT_EQ(step.fromMs, 9000u);
    EXPECT_EQ(step.stepTime(9100), 9100u);
    EXPECT_EQ(step, LibraryClickStep{});

    step.aim("c", 9000, 2000, std::nullopt);
    step.observe(5000);
    EXPECT_EQ(step, LibraryClickStep{});
    step.aim("c", 9000, 8980, std::nullopt);
    EXPECT_TRUE(step.landed);
    EXPECT_TRUE(LibraryClickStep::near(1000, 1080));
    EXPECT_FALSE(LibraryClickStep::near(1000, 1081));
}

TEST(LibraryClickStep, RetitlesItsPlaceForTheLegend)
{
    const std::vector<ClickEvent> events = {{"d", 100, 0, 0, 1, 0, "drag_start", std::nullopt, std::nullopt},
        {"c", 200, 0, 0, 1, 0, "single", std::nullopt, std::nullopt}};
    LibraryClickStep step;
    step.retitle(events, MarkerLegend::all());
    EXPECT_EQ(step, LibraryClickStep{});
    step.aim("c", 200, 0, std::string("Click 2 of 2"));
    // With the drag hidden, one click is left to count, so 2 of 2 becomes 1 of 1.
    step.retitle(events, MarkerLegend{true, false, true});
    EXPECT_EQ(step.place, "Click 1 of 1");
    step.retitle(events, MarkerLegend{false, true, true});
    EXPECT_EQ(step.place, std::nullopt);
}

} // namespace
} // namespace ostrel
