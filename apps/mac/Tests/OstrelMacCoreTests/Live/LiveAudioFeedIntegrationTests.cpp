#include "Live/LiveAudioFeed.hpp"

#include "Support/ChildProcess.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// A real reader process on the real clock: `cat` copies the pipe to its standard output, where the
// test counts the bytes.
TEST(LiveAudioFeedIntegration, FeedsAReaderProcessAtASteadyPaceAndReportsItsEnd)
{
    LiveAudioFeed feed(testing::TestHome::path());
    std::atomic<int> failures = 0;
    feed.start(5, [&] { ++failures; });
    std::atomic<std::size_t> received = 0;
    ProcessOptions options;
    options.program = "/bin/cat";
    options.arguments = {feed.path()};
    options.onOutput = [&](std::string_view chunk) { received += chunk.size(); };
    auto reader = ChildProcess::launch(options);
    ASSERT_TRUE(testing::until([&] { return feed.connected(); }, 3s));

    // Microphone blocks arrive as a capture queue would send them.
    std::atomic<bool> capturing = true;
    std::thread capture([&] {
        while (capturing) {
            feed.append({std::vector<float>(480, 0.25f), 48000, std::nullopt, {}});
            std::this_thread::sleep_for(10ms);
        }
    });

    std::this_thread::sleep_for(300ms);
    const auto firstBytes = received.load();
    const auto firstAt = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1s);
    const auto bytes = received.load() - firstBytes;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - firstAt).count();
    // 192,000 bytes a second of the wire format, within what a loaded machine's scheduling allows.
    EXPECT_NEAR(double(bytes) / seconds, 192000.0, 192000.0 * 0.1);
    EXPECT_EQ(failures, 0);

    // The reader goes away: the feed fails with the pipe's sentence and capture carries on.
    reader->kill();
    (void)reader->wait();
    ASSERT_TRUE(testing::until([&] { return failures == 1; }, 3s));
    EXPECT_EQ(feed.failure(), "The live microphone pipe stopped. Restart Go Live to reconnect.");
    const auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i)
        feed.append({std::vector<float>(480, 0.25f), 48000, std::nullopt, {}});
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    capturing = false;
    capture.join();
    feed.stop();
    EXPECT_EQ(failures, 1);
}

} // namespace
} // namespace ostrel
