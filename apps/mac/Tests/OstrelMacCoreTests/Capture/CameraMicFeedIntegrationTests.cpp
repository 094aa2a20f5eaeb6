/*
 * Runs one CameraMicFeed against the machine's real sound server and capture devices, with the
 * main and background executors replaced by fakes that the test drives itself. A null sink's
 * monitor serves as the microphone, so a tone played on the machine travels through the capture
 * session and the feed to the compositor's level and the status line. The background fake has to
 * be run and the main one served for a start or a level to arrive, which is why the waits take
 * both along. The last part checks that a stop cuts this path.
 */
#include "Capture/CameraMicFeed.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Platform/AudioCapture/PulseAudioCapture.hpp"
#include "Platform/CameraCapture/V4L2CameraCapture.hpp"
#include "Platform/Permissions/LinuxPermissions.hpp"
#include "Support/FakeBackgroundTasks.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Clock.hpp"
#include "Support/FakeMainExecutor.hpp"

#include "MachineDevices.hpp"
#include "TestHome.hpp"
#include "SinkRecording.hpp"
#include "TestTone.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

using namespace std::chrono_literals;

namespace ostrel {
namespace {

std::map<std::string, std::string> environment()
{
    std::map<std::string, std::string> values;
    // A variable that is not set stays out of the map and is not entered as empty text, so it can
    // be told apart from one set to nothing.
    for (const char* name : {"DISPLAY", "PULSE_SERVER", "XDG_RUNTIME_DIR"}) {
        if (const char* value = std::getenv(name))
            values[name] = value;
    }
    return values;
}

TEST(CameraMicFeedIntegration, HearsTheSoundServerAndSaysWhenThereIsNoCamera)
{
    const testing::PrivateSink sink;
    // Without a usable sink there is no monitor to listen to, so the test ends here.
    ASSERT_TRUE(sink.usable()) << "the sound server loads a null sink";
    LinuxPermissions permissions("/dev", environment());
    CaptureDevices& devices = testing::machineCaptureDevices();
    V4L2CameraCapture cameras;
    PulseAudioCapture microphones;
    FakeMainExecutor main;
    // The sessions open and stop on the test's thread, so a stop is complete when it returns.
    FakeBackgroundTasks background;
    std::vector<std::string> lines;
    const auto compositor = std::make_shared<Compositor>();
    const auto preview = std::make_shared<DisplayPreview>(compositor);
    const auto feed = std::make_shared<CameraMicFeed>(CaptureFeedServices {permissions, devices, cameras, microphones,
        main, background, Clock::system(), [](const std::string&) {}});

    bool done = false;
    feed->use(std::nullopt, sink.monitor(), compositor, preview, [&done] { done = true; });
    ASSERT_TRUE(testing::until(
        [&] {
            // Opening is queued on the fake background and advances only when run, so each poll
            // runs it again to pick up steps queued since the last one.
            background.runAll();
            return done;
        },
        10s, &main));
    ASSERT_TRUE(feed->isRunning());
    // A machine that has a camera may show other text here, so the sentence is checked only where
    // the device list is empty.
    if (devices.devices(CaptureMedia::video).empty()) {
        EXPECT_EQ(feed->cameraStatus(), "No camera is available.");
    }
    ASSERT_TRUE(feed->microphoneName());
    // The level joins the line once the first blocks are in, which can already be the case here.
    EXPECT_TRUE(feed->microphoneStatus().starts_with("Microphone · " + *feed->microphoneName())) << feed->microphoneStatus();

    const std::filesystem::path tone = testing::TestHome::path() / "tone.wav";
    const ProcessResult made = testing::writeTone(tone, /*sampleRate=*/48000, /*channels=*/1, /*seconds=*/2);
    ASSERT_EQ(made.exit, (ProcessExit {0, false})) << made.error;
    const auto player = testing::playSound(tone);
    // Peaks near 0.5 are expected, so 0.4 proves that the tone itself arrived and not just silence
    // from the idle monitor.
    EXPECT_TRUE(testing::until([&] { return compositor->microphoneLevel().peak > 0.4F; }, 10s, &main));
    EXPECT_TRUE(testing::until([&] {
        // The tone's level, give or take the resampler's ripple at its abrupt start.
        const std::string& status = feed->microphoneStatus();
        const auto at = status.rfind(" · peak ");
        // The number is parsed from the text after the last separator: "peak 0.48" gives 0.48,
        // which is 0.02 from 0.5 and passes, while 0.40 is off by 0.1 and keeps the wait going. A
        // line without a peak yet counts as not ready.
        return at != std::string::npos && std::abs(std::stod(status.substr(at + std::string(" · peak ").size())) - 0.5) <= 0.05;
    }, 10s, &main)) << feed->microphoneStatus();
    feed->stop();
    player->kill();

    // Nothing more reaches the compositor once the stop went through.
    background.runAll();
    // Blocks posted before the stop may still be queued; draining them first keeps them from being
    // counted as late arrivals below.
    main.drain();
    const std::int64_t heard = compositor->microphoneLevel().buffers;
    EXPECT_TRUE(testing::stillFalseAfter([&] { return compositor->microphoneLevel().buffers != heard; }, 100ms, &main));
    EXPECT_EQ(compositor->microphoneLevel().buffers, heard);
}

} // namespace
} // namespace ostrel
