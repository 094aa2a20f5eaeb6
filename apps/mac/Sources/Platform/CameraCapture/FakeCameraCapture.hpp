// Camera capture that a test drives: the cameras it has, opens that fail, and for each opened
// session a feed whose frames the test delivers on its own thread, with stalls (frames held back
// until the stall ends), drops (frames lost) and a camera that goes away.
#pragma once

#include "Platform/CameraCapture/CameraCapture.hpp"
#include "Platform/CaptureDevices/FakeFeedFaults.hpp"

#include <map>
#include <mutex>
#include <vector>

namespace ostrel {

struct FakeCamera {
    std::string uniqueID;
    std::string localizedName;
    int width = 64;
    int height = 48;
};

class FakeCameraCaptureFeed {
public:
    FakeCameraCaptureFeed(FakeCamera camera, CameraCaptureHandlers handlers);

    [[nodiscard]] const FakeCamera& camera() const { return m_camera; }
    [[nodiscard]] bool isStarted() const;
    [[nodiscard]] bool isStopped() const;

    // One BGRA frame of the camera's size, filled with `blue`. Delivered on the calling thread
    // when the session runs; held while stalled; lost while dropping, before start, after stop
    // or after a loss. True when the handler ran.
    bool deliver(std::chrono::steady_clock::time_point capturedAt, std::uint8_t blue = 0);
    void setStalled(bool stalled);
    void dropNext(int count);
    void loseDevice(CameraCaptureFailure failure = CameraCaptureFailure::deviceLost);

    void start();
    void stop();

private:
    bool deliverLocked(CameraFrame&& frame);

    const FakeCamera m_camera;
    const CameraCaptureHandlers m_handlers;
    detail::FakeFeedFaults<CameraFrame> m_faults;
};

class FakeCameraCapture final : public CameraCapture {
public:
    CameraCaptureOpened open(const std::string& uniqueID, CameraCaptureHandlers handlers) override;

    void setCameras(std::vector<FakeCamera> cameras);
    // Opening that camera fails with `failure` (none: opens again).
    void setOpenFailure(const std::string& uniqueID, std::optional<CameraCaptureFailure> failure);

    [[nodiscard]] std::vector<std::string> openedIDs() const;
    // The feed of the newest session; null before the first successful open.
    [[nodiscard]] std::shared_ptr<FakeCameraCaptureFeed> lastFeed() const;

private:
    mutable std::mutex m_mutex;
    std::vector<FakeCamera> m_cameras;
    std::map<std::string, CameraCaptureFailure> m_failures;
    std::vector<std::string> m_opened;
    std::shared_ptr<FakeCameraCaptureFeed> m_lastFeed;
};

} // namespace ostrel
