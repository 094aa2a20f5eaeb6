/*
 * Pins the constants and small rules that the camera's two streams rest on: when a sink frame is
 * too old to show, which identifier names the device, and the order and rate of the pixel formats.
 * The tests call the definitions directly, with times passed in as plain seconds, so no clock is
 * involved.
 */
#include "OstrelCameraKit/CameraDefinition.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace ostrel {
namespace {

TEST(CameraDefinition, ShowsIdleUnlessTheLastSinkFrameIsYoungerThanOneSecond)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        std::optional<double> lastSinkFrame;
        double now;
        bool idle;
    };
    // The limit is exclusive: 10.0 - 9.0 is 1 s and already idle, 10.0 - 9.0001 is 0.9999 s and
    // not. A negative or non-finite age must also give idle, or a bad clock reading could keep an
    // old picture up.
    const Case cases[] = {
        {"no frame yet", std::nullopt, 10.0, true},
        {"half a second old", 9.5, 10.0, false},
        {"exactly one second old", 9.0, 10.0, true},
        {"just under one second", 9.0001, 10.0, false},
        {"clock reads backwards", 10.5, 10.0, true},
        {"frame time not a number", nan, 10.0, true},
        {"now not a number", 9.5, nan, true},
        {"frame time infinite", infinity, 10.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CameraDefinition::shouldShowIdle(c.lastSinkFrame, c.now), c.idle);
    }
}

TEST(CameraDefinition, RecognisesTheDeviceIdentifierInAnyCase)
{
    EXPECT_EQ(CameraDefinition::deviceID, "76CC4AB1-747D-46F6-9973-EE697B357ED9");
    EXPECT_TRUE(CameraDefinition::isDeviceID("76cc4ab1-747d-46f6-9973-ee697b357ed9"));
    EXPECT_TRUE(CameraDefinition::isDeviceID(CameraDefinition::deviceID));
    EXPECT_FALSE(CameraDefinition::isDeviceID(CameraDefinition::sourceStreamID));
    // One digit short, so a matching prefix is not enough.
    EXPECT_FALSE(CameraDefinition::isDeviceID("76CC4AB1-747D-46F6-9973-EE697B357ED"));
}

TEST(CameraDefinition, FormatIndexZeroIsVideoRangeYUVAndOneIsBGRAAtThirtyFramesASecond)
{
    // Clients choose a format by its index, so this order must not change.
    EXPECT_EQ(CameraDefinition::pixelFormats[0], fourCharCode("420v"));
    EXPECT_EQ(CameraDefinition::pixelFormats[1], fourCharCode("BGRA"));
    EXPECT_EQ(CameraDefinition::frameDuration, (MediaTime{2, 60}));
    EXPECT_FALSE(CameraDefinition::frameDuration == (MediaTime{1, 60}));
}

} // namespace
} // namespace ostrel
