/*
 * Checks how a fake feed passes items to its handler while faults are switched on: drops, stalls,
 * a loss and a stop. Items go through only between start and stop or loss; a stall holds them back
 * until it is lifted. The handlers run on the calling thread here, so plain vectors and counters
 * are enough.
 */
#include "Platform/CaptureDevices/FakeFeedFaults.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

using detail::FakeFeedFaults;
using testing::ElementsAre;

TEST(FakeFeedFaults, DropsThenHoldsWhileStalledAndDeliversTheHeldInOrder)
{
    std::vector<int> delivered;
    FakeFeedFaults<int> faults([&delivered](int&& item) {
        delivered.push_back(item);
        return true;
    });
    int made = 0;
    const auto deliver = [&faults, &made](int item) {
        return faults.deliver([&made, item] {
            ++made;
            return item;
        });
    };

    EXPECT_FALSE(deliver(0)); // before start
    faults.start();
    EXPECT_TRUE(deliver(1));
    faults.dropNext(2);
    EXPECT_FALSE(deliver(2));
    EXPECT_FALSE(deliver(3));
    // Counts calls of the factory passed to deliver: only item 1 was built, while items 0, 2 and 3
    // were turned away beforehand.
    EXPECT_EQ(made, 1) << "a lost item is never built";
    faults.setStalled(true);
    // False here means not delivered yet: unlike a dropped item, 4 is kept and comes out when the
    // stall ends.
    EXPECT_FALSE(deliver(4));
    EXPECT_FALSE(deliver(5));
    EXPECT_THAT(delivered, ElementsAre(1));
    faults.setStalled(false);
    EXPECT_THAT(delivered, ElementsAre(1, 4, 5));
    // A negative count must drop nothing, so item 6 goes straight through.
    faults.dropNext(-3);
    EXPECT_TRUE(deliver(6));
}

TEST(FakeFeedFaults, LosesOnceDiscardingTheHeld)
{
    std::vector<int> delivered;
    FakeFeedFaults<int> faults([&delivered](int&& item) {
        delivered.push_back(item);
        return true;
    });
    int losses = 0;
    const auto lose = [&faults, &losses] { faults.lose([&losses] { ++losses; }); };

    faults.start();
    faults.setStalled(true);
    EXPECT_FALSE(faults.deliver([] { return 1; }));
    lose();
    lose();
    EXPECT_EQ(losses, 1);
    // Lifting the stall would normally release item 1, but the loss has already discarded it.
    faults.setStalled(false);
    EXPECT_FALSE(faults.deliver([] { return 2; }));
    EXPECT_TRUE(delivered.empty());
}

TEST(FakeFeedFaults, AHandlerStopsItsOwnFeedWhichNeverRestarts)
{
    std::vector<int> delivered;
    // The handler needs the feed that is still being constructed around it, so it goes through a
    // pointer that is set before the first delivery.
    FakeFeedFaults<int>* feed = nullptr;
    FakeFeedFaults<int> faults([&delivered, &feed](int&& item) {
        delivered.push_back(item);
        // Stops the feed from inside its own delivery. The call has to return rather than wait for
        // that delivery to end, and the item still counts as delivered.
        feed->stop();
        return true;
    });
    feed = &faults;

    faults.start();
    EXPECT_TRUE(faults.deliver([] { return 1; }));
    EXPECT_TRUE(faults.isStopped());
    faults.start();
    EXPECT_FALSE(faults.isStarted());
    EXPECT_FALSE(faults.deliver([] { return 2; }));
    int losses = 0;
    faults.lose([&losses] { ++losses; });
    EXPECT_EQ(losses, 0) << "a stopped feed reports no loss";
    EXPECT_THAT(delivered, ElementsAre(1));
}

} // namespace
} // namespace ostrel
