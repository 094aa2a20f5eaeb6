// The fakes a camera feed runs on, with the compositor and preview of one studio window, and the
// diagnostic lines the feed wrote.
#pragma once

#include "Capture/CaptureFeedServices.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Composite/Compositor.hpp"
#include "Platform/AudioCapture/FakeAudioCapture.hpp"
#include "Platform/CameraCapture/FakeCameraCapture.hpp"
#include "Platform/CaptureDevices/FakeCaptureDevices.hpp"
#include "Platform/Permissions/FakePermissions.hpp"
#include "Support/FakeBackgroundTasks.hpp"
#include "Support/FakeClock.hpp"
#include "Support/FakeMainExecutor.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ostrel::testing {

struct CaptureFeedRig {
    FakePermissions permissions;
    FakeCaptureDevices devices;
    FakeCameraCapture cameras;
    FakeAudioCapture microphones;
    FakeMainExecutor main;
    FakeBackgroundTasks background;
    FakeClock clock;
    std::vector<std::string> lines;
    std::shared_ptr<Compositor> compositor = std::make_shared<Compositor>();
    std::shared_ptr<DisplayPreview> preview = std::make_shared<DisplayPreview>(compositor);

    CaptureFeedServices services()
    {
        return {permissions, devices, cameras, microphones, main, background, clock,
            [this](const std::string& line) { lines.push_back(line); }};
    }

    // Runs background and main-thread work until neither has any left.
    void settle()
    {
        while (background.runAll() + main.drain() > 0) {
        }
    }

    // One background job, then what it posted to the main thread.
    void step()
    {
        background.runNext();
        main.drain();
    }

    void deny(bool camera, bool microphone)
    {
        AccessStates states;
        states.camera = camera ? AccessState::denied : AccessState::granted;
        states.microphone = microphone ? AccessState::denied : AccessState::granted;
        permissions.setStates(states);
    }
};

} // namespace ostrel::testing
