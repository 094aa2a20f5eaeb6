/*
 * Checks the frame rate worked out from recent frame times and the status lines that show it.
 * Times outside the window are dropped first, then intervals are divided by the span they cover.
 */
#include "Capture/LiveRate.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(LiveRate, CountsIntervalsOverTheSpanOfTheWindow)
{
    std::vector<double> thirty;
    for (int i = 0; i < 30; ++i)
        thirty.push_back(100 + (i - 29) / 30.0);
    struct Case {
        const char* label;
        std::vector<double> times;
        int expected;
    };
    // The rate is the count of frames less one, over the time from first to last: 29 intervals in
    // 29/30 s give 30, and one in 0.1 s gives 10. Times at 99 and 100.5 drop out, leaving one
    // interval in 0.5 s: 2.
    const std::vector<Case> cases = {
        {"30 frames 1/30 s apart", thirty, 30},
        {"span below 0.05 s", {99.96, 100}, 0},
        {"two frames 0.1 s apart", {99.9, 100}, 10},
        {"one frame", {100}, 0},
        {"none", {}, 0},
        {"a frame at the window's age and one in the future drop out", {99, 99.5, 100, 100.5}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(LiveRate::framesPerSecond(c.times, 100, 1), c.expected);
    }
    EXPECT_EQ(LiveRate::framesPerSecond({98, 100}, 100, 10), 1); // 0.5 rounds away from zero
    EXPECT_EQ(LiveRate::retain({99, 99.5, 100, 100.5}, 100, 1), (std::vector<double>{99.5, 100}));
}

TEST(LiveRate, WritesAndRecognisesTheStatusLines)
{
    const auto camera = LiveRate::camera("Desk", 0);
    EXPECT_EQ(camera, "Camera \u00B7 Desk \u00B7 0 fps");
    EXPECT_TRUE(LiveRate::isCameraStatus(camera));
    // The prefix is not enough: without a rate at the end it is no live line.
    EXPECT_FALSE(LiveRate::isCameraStatus("Camera \u00B7 Desk stopped"));
    EXPECT_FALSE(LiveRate::isPreviewStatus(camera));

    const auto preview = LiveRate::preview(1280, 720, 24);
    EXPECT_EQ(preview, "Display preview \u00B7 1280\u00D7720 \u00B7 24 fps");
    EXPECT_TRUE(LiveRate::isPreviewStatus(preview));
    EXPECT_FALSE(LiveRate::isCameraStatus(preview));
}

} // namespace
} // namespace ostrel
