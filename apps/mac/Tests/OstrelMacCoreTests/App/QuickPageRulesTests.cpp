// The quick page's readings of the capture phase: only a quick take counts or records on its
// button, and a recording of either kind, live output or a recording the phase does not show holds
// the right inspector controls still.
#include "App/QuickPageRules.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using QuickPageRules::RecordState;

TEST(QuickPageRules, OnlyAQuickTakeCountsOrRecordsOnTheButton)
{
    const struct {
        const char* label;
        CapturePhase phase;
        RecordState state;
    } cases[] = {
        {"quick counting", CapturePhases::Counting {CaptureKind::quick, 2, 1}, {false, 2}},
        {"quick recording", CapturePhases::Recording {CaptureKind::quick, "take.mp4"}, {true, std::nullopt}},
        {"quick starting", CapturePhases::Starting {CaptureKind::quick, "A", 1}, {false, std::nullopt}},
        {"project counting", CapturePhases::Counting {CaptureKind::project, 3, 1}, {false, std::nullopt}},
        {"project recording", CapturePhases::Recording {CaptureKind::project, "s.mp4"}, {false, std::nullopt}},
        {"review", CapturePhases::Review {"take.mp4"}, {false, std::nullopt}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(QuickPageRules::recordState(item.phase), item.state);
    }
    EXPECT_EQ(QuickPageRules::countdownText(true), "3 s countdown");
    EXPECT_EQ(QuickPageRules::countdownText(false), "No countdown");
}

TEST(QuickPageRules, RecordingAndLiveOutputHoldTheirControlsStill)
{
    const CapturePhase idle = CapturePhases::Idle {};
    const CapturePhase quick = CapturePhases::Recording {CaptureKind::quick, "take.mp4"};
    const CapturePhase project = CapturePhases::Recording {CaptureKind::project, "s.mp4"};

    EXPECT_TRUE(QuickPageRules::quickRecording(quick));
    EXPECT_FALSE(QuickPageRules::quickRecording(project)) << "the count-down switch follows quick takes only";
    EXPECT_FALSE(QuickPageRules::lookEnabled(quick, false));
    EXPECT_FALSE(QuickPageRules::lookEnabled(project, false));
    EXPECT_FALSE(QuickPageRules::lookEnabled(idle, /*publishing=*/true));
    EXPECT_TRUE(QuickPageRules::swapEnabled(idle, false)) << "live output alone leaves the swap";
    EXPECT_FALSE(QuickPageRules::swapEnabled(idle, /*compositorRecording=*/true));
    EXPECT_TRUE(QuickPageRules::lookEnabled(idle, false)) << "the look follows only the phase and live output";
}

} // namespace
} // namespace ostrel
