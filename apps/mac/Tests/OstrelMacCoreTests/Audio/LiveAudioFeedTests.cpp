/*
 * Runs LiveAudioFeed against real time and a real pipe, once with no reader and once with the test
 * reading the other end. Start comes before the pipe is opened, and append supplies one microphone
 * block while the feed keeps the stream going with silence. The waits are bounded by deadlines.
 */
#include "Audio/LiveAudioFeed.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace ostrel {
namespace {

TEST(LiveAudioFeed, FailsOnceWhenNoReaderConnectsAndRemovesItsFolder)
{
    // Declared outside the inner scope because the callback holds it by reference, and atomic
    // because the callback may run on another thread.
    std::atomic<int> calls = 0;
    std::string folder;
    {
        LiveAudioFeed feed;
        folder = std::filesystem::path(feed.path()).parent_path().string();
        EXPECT_TRUE(std::filesystem::path(folder).filename().string().starts_with("ostrel-live-audio-"));
        feed.start(0.05, [&] { ++calls; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (feed.failure().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(feed.failure(), "The live microphone pipe did not connect within 5 seconds.");
        feed.stop();
        // A second stop must be harmless and must not call the failure callback again.
        feed.stop();
    }
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(LiveAudioFeed, WritesTheMicrophoneAs48kStereoAndSilenceBetweenBlocks)
{
    LiveAudioFeed feed;
    feed.start(2, nullptr);
    const int reader = ::open(feed.path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    feed.append({std::vector<float>(2400, 0.5f), 24000, std::nullopt, {}});
    std::vector<std::int16_t> samples;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // 48000 samples are 24000 stereo frames, half a second of sound; the block itself lasts 0.1 s.
    while (samples.size() < 48000 && std::chrono::steady_clock::now() < deadline) {
        std::int16_t buffer[4096];
        const ssize_t count = ::read(reader, buffer, sizeof buffer);
        if (count <= 0)
            break;
        // read counts bytes, and a sample has two.
        samples.insert(samples.end(), buffer, buffer + count / 2);
    }
    ::close(reader);
    feed.stop();
    ASSERT_GE(samples.size(), 48000U);
    // Silence until the block arrives; its 2400 samples at 24 kHz are 4800 frames at 48 kHz, both
    // channels alike; then silence again.
    const auto start = std::size_t(std::find(samples.begin(), samples.end(), 16384) - samples.begin());
    ASSERT_LT(start + 2 * 4800, samples.size());
    // An even index is the first channel of a frame, so the block does not begin in the middle of
    // one.
    EXPECT_EQ(start % 2, 0U);
    EXPECT_EQ(std::count(samples.begin() + start, samples.begin() + start + 2 * 4800, 16384), 2 * 4800);
    EXPECT_EQ(samples[start + 2 * 4800], 0);
}

} // namespace
} // namespace ostrel
