/*
 * Feeds sound blocks with made-up times into a short-lived peak meter, then checks that Compositor
 * offers the same falling meter next to a peak that does not fall.
 */
#include "Composite/Compositor.hpp"
#include "Composite/RecentPeak.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

TEST(RecentPeakTests, ShowsTheLoudestRecentBlockAndFallsOnceItAgesOut)
{
    RecentPeak peak;
    const RecentPeak::Clock::time_point start {};
    EXPECT_EQ(peak.level(start), 0);
    peak.note({0.1f, -0.8f, 0.2f}, start);
    peak.note({0.3f}, start + 100ms);
    peak.note({}, start + 150ms); // an empty block changes nothing
    // A block 250 ms old still counts below and one 300 ms old does not, so the window must end
    // between those ages.
    EXPECT_FLOAT_EQ(peak.level(start + 200ms), 0.8f);
    EXPECT_FLOAT_EQ(peak.level(start + 300ms), 0.3f) << "the loud block is 0.3 s old";
    EXPECT_FLOAT_EQ(peak.level(start + 400ms), 0.0f) << "silence after the sound stopped";
    peak.note({0.5f}, start + 500ms);
    peak.note({0.2f}, start + 600ms);
    EXPECT_FLOAT_EQ(peak.level(start + 650ms), 0.5f);
    EXPECT_FLOAT_EQ(peak.level(start + 850ms), 0.2f);
}

TEST(RecentPeakTests, CompositorMetersRecentLevelsBesideTheRunningPeak)
{
    Compositor compositor;
    (void)compositor.ingestSystemAudio({0.9f, -0.4f});
    // The clock is read after ingesting, so the block is already slightly old here; one second
    // later it has left the window.
    const auto now = std::chrono::steady_clock::now();
    EXPECT_FLOAT_EQ(compositor.recentSystemAudioLevel(now), 0.9f);
    EXPECT_FLOAT_EQ(compositor.recentSystemAudioLevel(now + 1s), 0.0f) << "the meter falls";
    EXPECT_FLOAT_EQ(compositor.systemAudioLevel().peak, 0.9f) << "the running peak keeps the largest sample";
    EXPECT_FLOAT_EQ(compositor.recentMicrophoneLevel(now), 0.0f);
}

} // namespace
} // namespace ostrel
