#include "Support/BackgroundTasks.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>

namespace ostrel {
namespace {

// Set when the last copy of what a job holds goes, as a preview held by a stop job does.
class HeldByJob {
public:
    explicit HeldByJob(std::atomic<bool>& released) : m_released(released) {}
    ~HeldByJob() { m_released.store(true); }

private:
    std::atomic<bool>& m_released;
};

TEST(BackgroundTasks, WaitingForDetachedWorkEndsOnlyWhenEveryJobHasLetGoOfWhatItHeld)
{
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<bool> released {false};
    {
        auto held = std::make_shared<HeldByJob>(released);
        BackgroundTasks::detached().launch([held, opened] { opened.wait(); });
    }
    EXPECT_FALSE(BackgroundTasks::waitForDetached(std::chrono::milliseconds(50)));
    EXPECT_FALSE(released.load());

    gate.set_value();
    ASSERT_TRUE(BackgroundTasks::waitForDetached(std::chrono::seconds(10)));
    EXPECT_TRUE(released.load());
}

// Freed beside the caller while the studio runs; once the exit has begun, not freed at all (the
// process gives the memory back as it ends).
TEST(BackgroundTasks, WhatIsReleasedIsFreedUntilTheExitBeginsAndKeptFromThen)
{
    std::atomic<bool> beforeExit {false};
    BackgroundTasks::release(std::make_shared<HeldByJob>(beforeExit));
    ASSERT_TRUE(BackgroundTasks::waitForDetached(std::chrono::seconds(10)));
    EXPECT_TRUE(beforeExit.load());

    BackgroundTasks::stopUnreadWork();
    std::atomic<bool> duringExit {false};
    BackgroundTasks::release(std::make_shared<HeldByJob>(duringExit));
    ASSERT_TRUE(BackgroundTasks::waitForDetached(std::chrono::seconds(10)));
    EXPECT_FALSE(duringExit.load());
}

TEST(BackgroundTasks, AJobThatThrowsStillCountsAsEnded)
{
    BackgroundTasks::detached().launch([] { throw std::runtime_error("lost"); });
    EXPECT_TRUE(BackgroundTasks::waitForDetached(std::chrono::seconds(10)));
}

} // namespace
} // namespace ostrel
