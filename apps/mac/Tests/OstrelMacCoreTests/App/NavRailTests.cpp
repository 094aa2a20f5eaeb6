/*
 * Checks what the navigation rail shows for a given section, capture phase and compositor state,
 * and how a position on the rail maps back to a section.
 */
#include "App/StudioChrome.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ostrel {
namespace {

using namespace CapturePhases;

TEST(NavRailRuleTests, RecordingMarksTheStudioRowWhileTheCaptureOrCompositorRuns)
{
    struct Case {
        const char* label;
        ShellSection section;
        CapturePhase capture;
        bool compositorRecording;
        // Holds the selected row, the row marked as recording, with -1 for none, and the live
        // flag.
        NavRailReading reading;
    };
    // The quick and project pages both select row 0, the studio's. Counting down and starting
    // already mark that row, whichever section is open. Review marks it only while the compositor
    // is still recording.
    const Case cases[] = {
        {"quick page idle", ShellSection::quick, Idle{}, false, {0, -1, false}},
        {"project page counting", ShellSection::project, Counting{CaptureKind::project, 2, 1}, false, {0, 0, false}},
        {"library while starting", ShellSection::library, Starting{CaptureKind::quick, "W", 3}, false, {2, 0, false}},
        {"settings while recording", ShellSection::settings, Recording{CaptureKind::quick, "/t.mov"}, false, {5, 0, false}},
        {"review with the live take still recording", ShellSection::quick, Review{"/t.mov"}, true, {0, 0, false}},
        {"review", ShellSection::editor, Review{"/t.mov"}, false, {3, -1, false}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        EXPECT_EQ(NavRail::reading(entry.section, entry.capture, entry.compositorRecording, false), entry.reading);
    }
    EXPECT_TRUE(NavRail::reading(ShellSection::goLive, Idle{}, false, true).live);
}

TEST(NavRailRuleTests, PositionsRoundToRows)
{
    // Rows run from 0 to 5: 0.4 rounds to 0 and 4.6 to 5, while -1 and 6 lie outside and give no
    // section.
    EXPECT_EQ(NavRail::section(0.4), ShellSection::studio);
    EXPECT_EQ(NavRail::section(4.6), ShellSection::settings);
    EXPECT_EQ(NavRail::section(1), ShellSection::looks);
    EXPECT_FALSE(NavRail::section(-1));
    EXPECT_FALSE(NavRail::section(6));
    // NaN has to be refused before it is turned into a row number, because converting it to an
    // integer is undefined in C++.
    EXPECT_FALSE(NavRail::section(std::numeric_limits<double>::quiet_NaN()));
}

} // namespace
} // namespace ostrel
