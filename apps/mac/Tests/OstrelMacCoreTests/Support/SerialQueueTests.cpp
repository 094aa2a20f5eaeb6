#include "Support/SerialQueue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ostrel {
namespace {

TEST(SerialQueue, RunsWorkInOrderAndFinishesItBeforeItGoes)
{
    std::vector<int> order;
    {
        SerialQueue queue("com.ostrel.test.serial");
        for (int index = 0; index < 100; ++index)
            queue.post([&order, index] { order.push_back(index); });
    }
    ASSERT_EQ(order.size(), 100u);
    for (int index = 0; index < 100; ++index)
        EXPECT_EQ(order[static_cast<std::size_t>(index)], index);
}

TEST(SerialQueue, CanBeReleasedFromItsOwnWork)
{
    auto queue = std::make_shared<SerialQueue>("com.ostrel.test.self");
    std::promise<void> dropped;
    std::promise<void> released;
    std::weak_ptr<SerialQueue> weak = queue;
    // The work holds the last reference, as a drain holding its sink does.
    queue->post([owner = queue, outside = dropped.get_future().share(), &released]() mutable {
        outside.wait();
        owner.reset();
        released.set_value();
    });
    queue.reset();
    dropped.set_value();
    ASSERT_EQ(released.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(weak.expired());
}

// sync() runs on the caller's thread (no hop to the queue's thread and back), yet after the work
// posted before it, one piece at a time, and inline when entered from the queue's own work.
TEST(SerialQueue, SyncRunsOnTheCallersThreadInOrderAndAlone)
{
    SerialQueue queue("com.ostrel.test.sync");
    EXPECT_EQ(queue.syncResult([] { return std::this_thread::get_id(); }), std::this_thread::get_id());

    std::promise<void> release;
    std::vector<int> order;
    queue.post([&order, held = release.get_future().share()] {
        held.wait();
        order.push_back(1);
    });
    std::atomic<int> inside = 0;
    std::atomic<int> most = 0;
    std::vector<std::thread> callers;
    for (int index = 0; index < 4; ++index)
        callers.emplace_back([&] {
            for (int round = 0; round < 200; ++round)
                queue.sync([&] {
                    most = std::max(most.load(), ++inside);
                    if (order.empty())
                        order.push_back(0); // only reached if a sync ran before the posted work
                    --inside;
                });
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.set_value();
    for (auto& caller : callers)
        caller.join();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), 1) << "a sync overtook work posted before it";
    EXPECT_EQ(most.load(), 1) << "two pieces of the queue's work ran at once";

    // Entered again from inside: inline, on the same thread, whether the outer work came through
    // sync() or post().
    EXPECT_TRUE(queue.syncResult([&] { return queue.isCurrent() && queue.syncResult([] { return true; }); }));
    std::promise<bool> posted;
    queue.post([&] { queue.sync([&] { posted.set_value(queue.isCurrent()); }); });
    EXPECT_TRUE(posted.get_future().get());
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, SyncHandsWhatTheWorkThrowsToTheCaller)
{
    SerialQueue queue("com.ostrel.test.throw");
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("no"); }), std::runtime_error);
    // The queue goes on.
    EXPECT_EQ(queue.syncResult([] { return 7; }), 7);
}

} // namespace
} // namespace ostrel
