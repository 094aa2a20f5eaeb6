/*
 * Feeds half a second of a 440 Hz tone to a microphone monitor, lets the player play it to a null
 * sink, and records that sink to check that the tone is audible. The injected wait blocks until
 * the test releases it, so the tone is collected and the recording is set up before playback can
 * begin. Loudness is measured on a second thread while the test thread waits for the player to
 * finish.
 */
#include "Audio/MicMonitorPlayer.hpp"

#include "Audio/MicrophoneMonitor.hpp"
#include "Platform/AudioPlayback/PulseAudioPlayers.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "SinkRecording.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <thread>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

TEST(MicMonitorPlayerIntegration, PlaysTheCollectedMicrophoneOnTheSoundServer)
{
    const testing::PrivateSink sink;
    ASSERT_TRUE(sink.usable()) << "the sound server loads a null sink";
    FakeMainExecutor main;
    PulseAudioPlayers players;
    std::mutex lock;
    // The `_any` variant is needed because its wait accepts a stop token.
    std::condition_variable_any opened;
    bool listenedEnough = false;
    // The five seconds of listening shortened to what the test collects.
    auto wait = [&](double, std::stop_token stop) {
        std::unique_lock held(lock);
        opened.wait(held, stop, [&] { return listenedEnough; });
        return !stop.stop_requested();
    };
    auto player = MicMonitorPlayer::make(main, players, wait);
    auto monitor = std::make_shared<MicrophoneMonitor>(testing::TestHome::path());
    // Must come before collect: a monitor that is not recording drops its samples.
    player->hear(monitor);
    std::vector<float> tone(48000 / 2);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 440 * double(i) / 48000));
    monitor->collect(tone, 48000);

    const auto record = testing::recordTheNullSink();
    ASSERT_NE(record, nullptr);
    bool played = false;
    // Latches the message, which is empty again by the time the test checks it.
    player->setObserver([&] { played = played || player->message() == "Playing the microphone test."; });
    double heard = 0;
    std::thread listener([&] { heard = testing::loudestTenth(record.get(), 2.5); });
    {
        std::lock_guard held(lock);
        listenedEnough = true;
        opened.notify_all();
    }
    (void)testing::until([&] { return played && !player->busy(); }, 10s, &main);
    // The thread writes `heard`, so it is read only after the join.
    listener.join();
    EXPECT_TRUE(played);
    EXPECT_FALSE(player->busy());
    EXPECT_EQ(player->message(), "");
    EXPECT_GT(heard, 0.2); // the tone's RMS is 0.35
    for (const auto& entry : std::filesystem::directory_iterator(testing::TestHome::path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("ostrel-hear-mic-")) << entry.path();
}

} // namespace
} // namespace ostrel
