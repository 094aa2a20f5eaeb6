/*
 * Checks how capture settings are worked out as plain values, with no real stream running. Sizes
 * come first: a picture is fitted to an edge or its source pixels are chosen, and both paths give
 * even sides of at least 2. Those sizes go into the stream settings with a rate and flags, and the
 * settings are then written to the capture configuration. The last test covers the id and name
 * given to a picture choice.
 */
#include "Capture/CapturePixels.hpp"
#include "Capture/DisplayCaptureConfiguration.hpp"
#include "Capture/DisplayIso.hpp"
#include "Capture/DisplayStreamSettings.hpp"
#include "Capture/PreviewFit.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Sides are scaled by edge over the longer side, then dropped to an even number. For 3024 × 1964
// at 960 the height is 1964 × 960 / 3024 ≈ 623.5, which gives 622. A picture already within the
// edge is not enlarged, but odd sides are still trimmed, so 5 × 4 gives 4 × 4.
TEST(PreviewFit, FitsTheLongerSideAndKeepsBothEven)
{
    struct Case {
        const char* label;
        std::int64_t width, height, edge;
        OutputFrame expected;
    };
    const Case cases[] = {
        {"retina display", 3024, 1964, 960, {960, 622}},
        {"720p", 1280, 720, 960, {960, 540}},
        {"smaller than the edge", 800, 600, 960, {800, 600}},
        {"nothing", 0, 0, 960, {2, 2}},
        {"square takes the width", 1000, 1000, 960, {960, 960}},
        {"thin strip", 961, 3, 960, {960, 2}},
        {"tiny odd", 5, 4, 960, {4, 4}},
        {"portrait", 1080, 1920, 960, {540, 960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(PreviewFit::size(c.width, c.height, c.edge), c.expected);
    }
}

TEST(DisplayStreamSettings, PreviewRunsAtTwelveAndCaptureAtLeastOne)
{
    const DisplayStreamSettings preview = DisplayStreamSettings::preview(3024, 1964, 960, false);
    EXPECT_EQ(preview, (DisplayStreamSettings {960, 622, 12, false, false, pixelFormatBGRA, false}));
    // Pins the number itself, since the comparisons around it use the same name on both sides and
    // would still pass if the constant changed.
    EXPECT_EQ(pixelFormatBGRA, 1111970369u);

    // A requested rate of 0 is raised to 1.
    const DisplayStreamSettings capture = DisplayStreamSettings::capture(3024, 1964, 1920, 0, true);
    EXPECT_EQ(capture, (DisplayStreamSettings {1920, 1246, 1, true, false, pixelFormatBGRA, true}));
}

TEST(CapturePixels, UsesTheModeOnlyWhenItCoversTheLogicalSize)
{
    EXPECT_EQ(CapturePixels::source(1512, 982, 3024, 1964), (OutputFrame {3024, 1964}));
    // The mode is wide enough, but its height of 900 is below the logical 982, so both of its
    // sides are rejected together.
    EXPECT_EQ(CapturePixels::source(1512, 982, 3024, 900), (OutputFrame {1512, 982}));
    EXPECT_EQ(CapturePixels::source(1, 1, 0, 0), (OutputFrame {2, 2}));
    EXPECT_EQ(CapturePixels::scaled(800, 600, 2), (OutputFrame {1600, 1200}));
    EXPECT_EQ(CapturePixels::scaled(1, 1, 0), (OutputFrame {2, 2}));
}

TEST(DisplayCaptureConfiguration, WritesTheSettingsAndTheFixedStreamTerms)
{
    struct Case {
        std::int64_t rate;
        std::chrono::nanoseconds interval;
    };
    // Rate 0 gives the same one-second interval as rate 1, which avoids a division by zero. At 30
    // the interval is cut to whole nanoseconds.
    for (const Case& c : {Case {0, std::chrono::seconds(1)}, Case {1, std::chrono::seconds(1)},
             Case {30, std::chrono::nanoseconds(33'333'333)}}) {
        SCOPED_TRACE(c.rate);
        ScreenCaptureConfiguration configuration;
        DisplayCaptureConfiguration::apply({1280, 720, c.rate, false, true, pixelFormatBGRA}, configuration);
        EXPECT_EQ(configuration.minimumFrameInterval, c.interval);
        EXPECT_EQ(configuration.width, 1280);
        EXPECT_EQ(configuration.height, 720);
        EXPECT_FALSE(configuration.showsCursor);
        EXPECT_TRUE(configuration.capturesAudio);
        EXPECT_EQ(configuration.sampleRate, 48000);
        EXPECT_EQ(configuration.channelCount, 2);
        EXPECT_EQ(configuration.queueDepth, 3);
        EXPECT_TRUE(configuration.preservesAspectRatio);
        EXPECT_FALSE(configuration.scalesToFit);
        EXPECT_EQ(configuration.streamName, "Ostrel preview");
    }
}

TEST(DisplayIso, NamesEachPictureKind)
{
    EXPECT_EQ(DisplayIso::source(CaptureChoice::Picture::display(3)), (DisplayIso::Source {"display-3", "Display 3"}));
    EXPECT_EQ(DisplayIso::source(CaptureChoice::Picture::window(7)), (DisplayIso::Source {"window-7", "Window 7"}));
    // An automatic choice names no particular picture, so it has no id and an empty name.
    EXPECT_EQ(DisplayIso::source(CaptureChoice::Picture::automatic()), (DisplayIso::Source {std::nullopt, ""}));
}

} // namespace
} // namespace ostrel
