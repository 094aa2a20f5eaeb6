#include "Capture/CameraMicFeed.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Platform/AudioCapture/PulseAudioCapture.hpp"
#include "Platform/CameraCapture/V4L2CameraCapture.hpp"
#include "Platform/Permissions/LinuxPermissions.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Clock.hpp"
#include "Support/FakeMainExecutor.hpp"

#include "MachineDevices.hpp"
#include "TestHome.hpp"
#include "TestTone.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>

using namespace std::chrono_literals;

namespace ostrel {
namespace {

std::map<std::string, std::string> environment()
{
    std::map<std::string, std::string> values;
    for (const char* name : {"DISPLAY", "PULSE_SERVER", "XDG_RUNTIME_DIR"}) {
        if (const char* value = std::getenv(name))
            values[name] = value;
    }
    return values;
}

// Runs main-thread work as it comes until `done` holds; false after ten seconds.
bool drainUntil(FakeMainExecutor& main, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (main.drain() == 0)
            std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(CameraMicFeedIntegration, HearsTheSoundServerAndSaysWhenThereIsNoCamera)
{
    LinuxPermissions permissions("/dev", environment());
    CaptureDevices& devices = testing::machineCaptureDevices();
    V4L2CameraCapture cameras;
    PulseAudioCapture microphones;
    FakeMainExecutor main;
    std::vector<std::string> lines;
    const auto compositor = std::make_shared<Compositor>();
    const auto preview = std::make_shared<DisplayPreview>(compositor);
    const auto feed = std::make_shared<CameraMicFeed>(CaptureFeedServices {permissions, devices, cameras, microphones,
        main, BackgroundTasks::detached(), Clock::system(), [](const std::string&) {}});

    bool done = false;
    feed->use(std::nullopt, "ostrel_null.monitor", compositor, preview, [&done] { done = true; });
    ASSERT_TRUE(drainUntil(main, [&done] { return done; }));
    ASSERT_TRUE(feed->isRunning());
    if (devices.devices(CaptureMedia::video).empty()) {
        EXPECT_EQ(feed->cameraStatus(), "No camera is available.");
    }
    ASSERT_TRUE(feed->microphoneName());
    EXPECT_EQ(feed->microphoneStatus(), "Microphone · " + *feed->microphoneName());

    const std::filesystem::path tone = testing::TestHome::path() / "tone.wav";
    const ProcessResult made = testing::writeTone(tone, /*sampleRate=*/48000, /*channels=*/1, /*seconds=*/2);
    ASSERT_EQ(made.exit, (ProcessExit {0, false})) << made.error;
    const auto player = testing::playSound(tone);
    EXPECT_TRUE(drainUntil(main, [&] { return compositor->microphoneLevel().peak > 0.4F; }));
    EXPECT_TRUE(drainUntil(main, [&] {
        const std::string& status = feed->microphoneStatus();
        return status.ends_with(" · peak 0.50") || status.ends_with(" · peak 0.49");
    })) << feed->microphoneStatus();
    feed->stop();
    player->kill();

    // Nothing more reaches the compositor once the stop went through.
    std::this_thread::sleep_for(200ms);
    main.drain();
    const std::int64_t heard = compositor->microphoneLevel().buffers;
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(compositor->microphoneLevel().buffers, heard);
}

} // namespace
} // namespace ostrel
