// A studio controller over fakes, and studio windows to attach to it: every platform layer a
// window's feeds, preview and source board reach is a fake, and the controller's main thread,
// timer and background work run only when the test drives them. For the Qt test executables.
#pragma once

#include "App/ClickPoller.hpp"
#include "Capture/CameraMicFeed.hpp"
#include "Capture/CaptureFeedServices.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/IsoRequest.hpp"
#include "Capture/SecondCameraFeed.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Platform/AudioCapture/FakeAudioCapture.hpp"
#include "Platform/CameraCapture/FakeCameraCapture.hpp"
#include "Platform/CaptureDevices/FakeCaptureDevices.hpp"
#include "Platform/Displays/FakeMainDisplay.hpp"
#include "Platform/InputState/FakeInputState.hpp"
#include "Platform/Permissions/FakePermissions.hpp"
#include "Platform/ScreenCapture/FakeScreenCapture.hpp"
#include "Platform/ShareableContent/FakeShareableContent.hpp"
#include "Platform/UserDefaults/FakeUserDefaults.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Support/FakeBackgroundTasks.hpp"
#include "Support/FakeClock.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FakeMainTimer.hpp"
#include "Support/FileManager.hpp"
#include "Support/NotificationCenter.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::testing {

// A sink for the click poller that takes every sample once the take's clock runs.
class CountingClickSink final : public ClickSink {
public:
    std::optional<std::uint64_t> pictureMilliseconds(std::chrono::steady_clock::time_point) override { return 0; }
    void notePointer(const ClickPointer&, const std::vector<ClickDisplay>&, std::uint64_t) override {}
};

struct StudioRig {
    FakePermissions permissions;
    FakeCaptureDevices devices;
    FakeCameraCapture cameras;
    FakeAudioCapture microphones;
    FakeShareableContent content;
    FakeScreenCapture screenCapture;
    FakeMainExecutor main;
    FakeMainTimer timer;
    FakeBackgroundTasks background;
    FakeClock clock;
    FakeUserDefaults defaults;
    FakeMainDisplay mainDisplay {1};
    FakeInputState input;
    CountingClickSink clickSink;
    std::shared_ptr<NotificationCenter> notifications = NotificationCenter::make(main);
    int pollersMade = 0;
    // What each project start asked of the per-source capture, which the rig leaves out.
    std::vector<IsoRequest> isoRequests;

    StudioMenu::Services services()
    {
        StudioMenu::Services made {main, timer, background, clock, defaults, mainDisplay, notifications,
            [this](Compositor&) {
                ++pollersMade;
                return std::make_unique<ClickPoller>(clickSink, input, clock);
            },
            nullptr};
        made.makeIsoSink = [this](IsoRequest request) {
            isoRequests.push_back(std::move(request));
            return IsoSinkFactory {};
        };
        return made;
    }

    CaptureFeedServices feedServices()
    {
        return {permissions, devices, cameras, microphones, main, background, clock, [](const std::string&) {}};
    }

    DisplayPreview::Services previewServices()
    {
        return {screenCapture, content, mainDisplay, permissions, main, timer, clock, [](const std::string&) {}, {}};
    }

    // A window's objects: a preview without a platform over a new compositor, fake feeds and a
    // source board over the fake listings.
    WindowStudio window(std::shared_ptr<Compositor> compositor = std::make_shared<Compositor>())
    {
        return WindowStudio {std::make_shared<DisplayPreview>(std::move(compositor)),
            std::make_shared<SourceBoard>(content, devices, FileManager::standard()),
            std::make_shared<CameraMicFeed>(feedServices()), std::make_shared<SecondCameraFeed>(feedServices())};
    }

    // Runs background and main-thread work until neither has any left.
    void settle()
    {
        while (background.runAll() + main.drain() > 0) {
        }
    }

    // As settle(), but each background job runs on a thread of its own, as the detached runner
    // runs them, while this thread serves as the main thread: for work that blocks until the main
    // thread has answered (a window's stop).
    void settleOnWorkers()
    {
        std::atomic<int> running = 0;
        std::vector<std::thread> workers;
        while (running > 0 || background.pending() > 0 || main.pending() > 0) {
            while (background.pending() > 0) {
                ++running;
                workers.emplace_back([this, &running] {
                    (void)background.runNext();
                    --running;
                });
            }
            main.drain();
        }
        for (std::thread& worker : workers)
            worker.join();
    }
};

} // namespace ostrel::testing
