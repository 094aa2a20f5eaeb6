// The fakes an extra source feed (and a per-source capture) runs on: one 1920 × 1080 display
// (id 10), one window 812 of "Code" and one of "Secrets", a camera "cam-a", a microphone "mic-1",
// every permission granted, and the main thread and background runner driven by hand.
#pragma once

#include "Capture/ExtraSourceFeed.hpp"
#include "Platform/AudioCapture/FakeAudioCapture.hpp"
#include "Platform/CameraCapture/FakeCameraCapture.hpp"
#include "Platform/CaptureDevices/FakeCaptureDevices.hpp"
#include "Platform/Displays/FakeMainDisplay.hpp"
#include "Platform/Media/BGRAPixelBuffer.hpp"
#include "Platform/Permissions/FakePermissions.hpp"
#include "Platform/ScreenCapture/FakeScreenCapture.hpp"
#include "Platform/ShareableContent/FakeShareableContent.hpp"
#include "Support/FakeBackgroundTasks.hpp"
#include "Support/FakeMainExecutor.hpp"

#include <vector>

namespace ostrel::testing {

struct ExtraFeedRig {
    FakeScreenCapture screens;
    FakeShareableContent content;
    FakeMainDisplay mainDisplay{10};
    FakeCameraCapture cameras;
    FakeAudioCapture microphones;
    FakeCaptureDevices devices;
    FakePermissions permissions;
    FakeMainExecutor main;
    FakeBackgroundTasks background;

    ExtraFeedRig()
    {
        permissions.setStates({AccessState::granted, AccessState::granted, AccessState::granted, AccessState::granted,
            AccessState::granted});
        content.setScreens({{10, {0, 0, 1920, 1080}, "eDP-1", ""}});
        const ShareableApplication code{100, "Code", "/usr/bin/code"};
        const ShareableApplication vault{101, "Secrets", "/usr/bin/secrets"};
        content.setSnapshot({{{812, "notes.txt", code, {0, 0, 400, 300}}, {813, "keys", vault, {0, 0, 400, 300}}},
            {code, vault}, {812, 813}});
        cameras.setCameras({{"cam-a", "Alpha", 1280, 720}, {"cam-b", "Beta", 640, 480}});
        devices.setDevices(CaptureMedia::video, {{"cam-a", "Alpha"}, {"cam-b", "Beta"}});
        microphones.setSources({{"mic-1", "Desk", 44100, 2}}, "mic-1");
        devices.setDevices(CaptureMedia::audio, {{"mic-1", "Desk"}});
    }

    ExtraFeedServices services()
    {
        return {screens, content, mainDisplay, cameras, microphones, devices, permissions, main, background};
    }

    // Runs background and main-thread work until neither has any left.
    void settle()
    {
        while (background.runAll() + main.drain() > 0) {
        }
    }
};

inline PixelBufferRef bgraPicture(int width, int height, std::uint8_t blue = 30)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4, 255);
    for (std::size_t at = 0; at < bytes.size(); at += 4)
        bytes[at] = blue;
    return BGRAPixelBuffer::make(bytes, width, height, nullptr);
}

} // namespace ostrel::testing
