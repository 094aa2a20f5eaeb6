/*
 * Checks that a watch on a device folder reports the ids of cameras that vanish from the listing
 * when nodes change. Ordinary files in a test folder stand for device nodes, and a file change
 * prompts the watch to compare the current listing with what it knew. The listing and the reports
 * are shared with the watch's callbacks, so one mutex guards both.
 */
#include "Platform/CaptureDevices/VideoNodeWatch.hpp"

#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <mutex>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(VideoNodeWatch, ReportsTheCamerasAChangeOfTheNodesTookAway)
{
    const fs::path devices = testing::TestHome::path() / "dev";
    testing::writeText(devices / "video0", "");
    testing::writeText(devices / "video2", "");
    std::mutex mutex;
    std::vector<CaptureDevice> listed{{"usb-Maker_Cam_A-video-index0", "A"}, {"platform-bus:2 Cam B", "B"}};
    std::vector<std::string> removed;
    auto watch = VideoNodeWatch::start(devices,
        [&] {
            const std::lock_guard lock(mutex);
            return listed;
        },
        [&](const std::string& id) {
            const std::lock_guard lock(mutex);
            removed.push_back(id);
        });
    ASSERT_TRUE(watch);

    // Unrelated files change nothing; a node leaving takes its camera with it.
    testing::writeText(devices / "snd", "");
    {
        const std::lock_guard lock(mutex);
        // The listing has to shrink before the file goes. In the other order the watch could read
        // the list while B is still in it and report nothing.
        listed.erase(listed.begin() + 1);
    }
    fs::remove(devices / "video2");
    ASSERT_TRUE(testing::until([&] {
        const std::lock_guard lock(mutex);
        return !removed.empty();
    }, 5s));
    {
        const std::lock_guard lock(mutex);
        EXPECT_EQ(removed, std::vector<std::string>{"platform-bus:2 Cam B"});
    }

    // The by-id folder appears with a camera and is followed from then on, also when its parent
    // was seen before it was made.
    fs::create_directories(devices / "v4l");
    // Nothing may be reported for a new folder. The wait also gives the watch time to see v4l
    // while it is still empty, so by-id is made afterwards as a separate change.
    ASSERT_TRUE(testing::stillFalseAfter([&] {
        const std::lock_guard lock(mutex);
        return removed.size() > 1;
    }, 100ms));
    fs::create_directories(devices / "v4l" / "by-id");
    testing::writeText(devices / "v4l" / "by-id" / "usb-Maker_Cam_A-video-index0", "");
    ASSERT_TRUE(testing::stillFalseAfter([&] {
        const std::lock_guard lock(mutex);
        return removed.size() > 1;
    }, 100ms));
    {
        const std::lock_guard lock(mutex);
        // Again the listing changes first; removing the link in by-id is then the only file change
        // that can reveal the loss of A, as video0 stays.
        listed.clear();
    }
    fs::remove(devices / "v4l" / "by-id" / "usb-Maker_Cam_A-video-index0");
    ASSERT_TRUE(testing::until([&] {
        const std::lock_guard lock(mutex);
        return removed.size() == 2;
    }, 5s));
    // Declared after the watch, so the lock is released before the watch is destroyed and a
    // callback waiting for the mutex cannot block that.
    const std::lock_guard lock(mutex);
    EXPECT_EQ(removed.back(), "usb-Maker_Cam_A-video-index0");
}

TEST(VideoNodeWatch, CannotWatchAFolderThatIsNotThere)
{
    EXPECT_FALSE(VideoNodeWatch::start(testing::TestHome::path() / "none", [] { return std::vector<CaptureDevice>{}; },
        [](const std::string&) {}));
}

} // namespace
} // namespace ostrel
