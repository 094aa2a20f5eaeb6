#include "Support/SerialQueue.hpp"

#include <gtest/gtest.h>

#include <future>
#include <memory>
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

} // namespace
} // namespace ostrel
