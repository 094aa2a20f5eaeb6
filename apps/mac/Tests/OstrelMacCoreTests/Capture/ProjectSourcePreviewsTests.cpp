/*
 * Runs live previews for resolved sources on a rig of fake devices and checks which sources get
 * one, what a repeated run does, and how previews end. A run opens a feed for each source marked
 * extra, keyed by the pick's id; studio and missing sources get none. Feeds start in the
 * background, so the tests wait for them before looking further. Instances also share a static
 * register, through which one call stops them all.
 */
#include "Capture/ProjectSourcePreviews.hpp"

#include "ExtraFeedRig.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using Kind = ProjectSourceKind;
using Feed = ResolvedSource::Feed;

// Tests pick from this list by index: 1 is carried by the studio, 2 is missing, 3 is a camera
// needing its own feed. Reordering the entries would change what they check. Two entries are
// extra, hence the count of 2 for the whole list.
const std::vector<ResolvedSource> sources{{{"p-screen", Kind::display, "10", "Screen"}, Feed::extra()},
    {{"p-studio", Kind::camera, "cam-b", "Beta"}, Feed::studio(ProjectStudioRole::camera)},
    {{"p-gone", Kind::camera, "cam-z", "Zed"}, Feed::missing("Not connected")},
    {{"p-camera", Kind::camera, "cam-a", "Alpha"}, Feed::extra()}};

// The count is compared first because all_of is true for an empty range; without it, a run that
// opened nothing would pass as started.
bool started(const ProjectSourcePreviews& previews, std::size_t count)
{
    const auto feeds = previews.feeds();
    return feeds.size() == count
        && std::all_of(feeds.begin(), feeds.end(), [](const auto& entry) { return entry.second->isStarted(); });
}

TEST(ProjectSourcePreviews, PreviewsOnlyTheSourcesTheStudioDoesNotCarry)
{
    testing::ExtraFeedRig rig;
    auto previews = ProjectSourcePreviews::make(rig.services());
    previews->run({sources[1], sources[2]}, {});
    EXPECT_FALSE(previews->isRunning());
    EXPECT_TRUE(previews->feeds().empty());

    previews->run(sources, {});
    ASSERT_TRUE(testing::until([&] { return started(*previews, 2); }, 5s));
    // This copy keeps the first feeds reachable after the next run has replaced them, so their end
    // can be checked.
    const auto first = previews->feeds();
    EXPECT_TRUE(first.contains("p-screen") && first.contains("p-camera"));
    EXPECT_TRUE(first.at("p-camera")->isPreview());
    EXPECT_EQ(rig.screens.latest()->configuration().width, 320);

    // No diffing: the same list again stops every preview and opens each afresh.
    previews->run(sources, {});
    // There is no wait before these checks: the old feeds must already be stopped when run
    // returns.
    EXPECT_TRUE(first.at("p-screen")->isStopped());
    EXPECT_TRUE(first.at("p-camera")->isStopped());
    ASSERT_TRUE(testing::until([&] { return started(*previews, 2); }, 5s));
    // The key is the same but the feed is another object, which shows it was opened afresh.
    EXPECT_NE(previews->feeds().at("p-camera"), first.at("p-camera"));

    previews->stop();
    EXPECT_TRUE(previews->feeds().empty());
    EXPECT_TRUE(rig.cameras.lastFeed()->isStopped());
    EXPECT_FALSE(rig.screens.latest()->isRunning());
}

TEST(ProjectSourcePreviews, AFailedPreviewStaysWithItsNote)
{
    testing::ExtraFeedRig rig;
    auto previews = ProjectSourcePreviews::make(rig.services());
    previews->run({sources[3]}, {});
    ASSERT_TRUE(testing::until([&] { return started(*previews, 1); }, 5s));
    // A feed counts as started before it opens the camera and watches for its removal.
    ASSERT_TRUE(testing::until([&] { return rig.devices.runningWatches() > 0; }, 5s));
    rig.devices.unplug("cam-a");
    rig.settle();
    // The failed feed stays in the map, stopped, so its note can still be read.
    const auto feeds = previews->feeds();
    ASSERT_EQ(feeds.size(), 1U);
    EXPECT_EQ(feeds.at("p-camera")->note(), "disconnected");
    EXPECT_TRUE(feeds.at("p-camera")->isStopped());
    previews->stop();
}

TEST(ProjectSourcePreviews, StopAllReleasesEveryWindowsDevicesAndForgetsGoneInstances)
{
    testing::ExtraFeedRig rig;
    // A first call clears out instances left by earlier tests, so that the count taken next holds
    // still when stopAll runs again below.
    ProjectSourcePreviews::stopAll();
    const std::size_t before = ProjectSourcePreviews::registeredCount();
    auto one = ProjectSourcePreviews::make(rig.services());
    auto two = ProjectSourcePreviews::make(rig.services());
    // This instance is gone at once, yet its entry stays until the next stopAll: the count is
    // before + 3 here and before + 2 at the end.
    ProjectSourcePreviews::make(rig.services()).reset();
    EXPECT_EQ(ProjectSourcePreviews::registeredCount(), before + 3);
    one->run({sources[3]}, {});
    ASSERT_TRUE(testing::until([&] { return started(*one, 1); }, 5s));
    const auto firstCamera = rig.cameras.lastFeed();
    two->run({{{"p-beta", Kind::camera, "cam-b", "Beta"}, Feed::extra()}}, {});
    ASSERT_TRUE(testing::until([&] { return started(*two, 1); }, 5s));
    const auto secondCamera = rig.cameras.lastFeed();

    ProjectSourcePreviews::stopAll();
    EXPECT_TRUE(firstCamera->isStopped());
    EXPECT_TRUE(secondCamera->isStopped());
    EXPECT_TRUE(one->feeds().empty() && two->feeds().empty());
    // The two living instances remain registered even though their previews were stopped.
    EXPECT_EQ(ProjectSourcePreviews::registeredCount(), before + 2);
}

} // namespace
} // namespace ostrel
