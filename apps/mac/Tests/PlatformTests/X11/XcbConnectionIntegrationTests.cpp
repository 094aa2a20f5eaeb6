// Connections to the Xvfb of the test services. That server resets whenever its last client has
// gone and drops the connections that arrive during the reset, as those of a process that opens
// several at once right after the previous one closed its own; every one opened here must still
// get through, and a display where no server listens must fail within a fraction of a second, in
// every backend with its own sentence.
#include "Platform/X11/XcbConnection.hpp"

#include "ErrorMatchers.hpp"
#include "Platform/Permissions/LinuxPermissions.hpp"
#include "Platform/ScreenCapture/XcbScreenGrabber.hpp"
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::ThrowsError;

constexpr const char* missingDisplay = ":9999";

TEST(XcbConnection, ConnectionsOpenedTogetherWhileTheServerResetsAllGetThrough)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display server";
    constexpr int threads = 4;
    constexpr int rounds = 50;
    // Each round the threads connect at the same moment, keep their connections until all have
    // one, and close them together, which sends the server into its reset for the next round.
    std::barrier together(threads);
    std::atomic<int> failures = 0;
    std::atomic<int> withoutScreen = 0;
    {
        std::vector<std::jthread> workers;
        for (int worker = 0; worker < threads; ++worker) {
            workers.emplace_back([&together, &failures, &withoutScreen] {
                for (int round = 0; round < rounds; ++round) {
                    together.arrive_and_wait();
                    const auto connection = XcbConnection::open();
                    if (!connection)
                        ++failures;
                    else if (connection->root() == 0 || connection->rootWidth() <= 0 || connection->rootHeight() <= 0)
                        ++withoutScreen;
                    together.arrive_and_wait();
                }
            });
        }
    }
    EXPECT_EQ(failures, 0) << "of " << threads * rounds;
    EXPECT_EQ(withoutScreen, 0);
}

TEST(XcbConnection, MovingHandsTheConnectionOver)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display server";
    auto first = XcbConnection::open();
    ASSERT_TRUE(first);
    const auto root = first->root();
    XcbConnection moved = std::move(*first);
    EXPECT_EQ(first->get(), nullptr);
    EXPECT_NE(moved.get(), nullptr);
    EXPECT_EQ(moved.root(), root);
    auto second = XcbConnection::open();
    ASSERT_TRUE(second);
    moved = std::move(*second);
    EXPECT_EQ(moved.root(), root);
    EXPECT_EQ(second->get(), nullptr);
}

TEST(XcbConnection, AMissingServerFailsQuicklyInEveryBackend)
{
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(XcbConnection::open(missingDisplay));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);

    EXPECT_THAT([] { XcbScreenGrabber grabber(missingDisplay); },
        ThrowsError<ScreenCaptureError>("The X server could not be reached."));
    XcbShareableContent content(missingDisplay);
    EXPECT_TRUE(content.screens().empty());
    EXPECT_THAT([&content] { static_cast<void>(content.snapshot()); },
        ThrowsError<ShareableContentError>("The X server could not be reached."));
    LinuxPermissions permissions(testing::TestHome::path() / "dev", {{"DISPLAY", missingDisplay}});
    EXPECT_EQ(permissions.states().screen, AccessState::unsupported);
}

TEST(XcbConnection, ABadDisplayNameFailsWithoutRetrying)
{
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(XcbConnection::open("no display here"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 250ms);
}

} // namespace
} // namespace ostrel
