// Recording from a camera: a session opens the camera by the unique id that CaptureDevices lists
// (on Linux the /dev/v4l/by-id name), at the camera's own current format and rate, and delivers
// 32-bit BGRA frames stamped with the monotonic time of their capture, on a thread of its own.
// A session is opened idle, so the caller can finish wiring before the first frame, then started.
//
// open() may block while the device answers: call it off the main thread. Nothing throws;
// failures are values. The Linux backend is V4L2CameraCapture; FakeCameraCapture serves tests.
#pragma once

#include "Platform/Media/PixelBuffer.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

struct CameraFrame {
    PixelBufferRef pixels; // 'BGRA'
    std::chrono::steady_clock::time_point capturedAt;
};

enum class CameraCaptureFailure {
    deviceMissing,     // no camera has that id
    accessDenied,      // the device node may not be opened by this user
    deviceBusy,        // another program is streaming from it
    formatUnsupported, // it offers neither YUYV nor Motion-JPEG
    deviceLost,        // it went away while streaming
    failed,            // the driver refused a step of setting up or streaming
};

// The sentence for a failure, for logs and status lines.
[[nodiscard]] std::string cameraCaptureFailureText(CameraCaptureFailure failure);

struct CameraCaptureHandlers {
    // Each frame in capture order, on the session's thread.
    std::function<void(CameraFrame&&)> onFrame;
    // At most once, on the session's thread; no frame follows it. Not called for stop().
    std::function<void(CameraCaptureFailure)> onFailure;
};

class CameraCaptureSession {
public:
    // Implementations stop the session when destroyed.
    virtual ~CameraCaptureSession();

    [[nodiscard]] virtual std::string uniqueID() const = 0;
    // The device's own name (the driver's card name on Linux); may be blank.
    [[nodiscard]] virtual std::string localizedName() const = 0;
    [[nodiscard]] virtual int width() const = 0;
    [[nodiscard]] virtual int height() const = 0;

    // Frames start to flow. Calling it again does nothing.
    virtual void start() = 0;
    // No handler runs once stop() returns. Idempotent; any thread except the session's own.
    virtual void stop() = 0;
};

struct CameraCaptureOpened {
    std::unique_ptr<CameraCaptureSession> session; // null exactly when `failure` is set
    std::optional<CameraCaptureFailure> failure;
};

class CameraCapture {
public:
    virtual ~CameraCapture();

    [[nodiscard]] virtual CameraCaptureOpened open(const std::string& uniqueID, CameraCaptureHandlers handlers) = 0;

    // This machine's V4L2 cameras.
    [[nodiscard]] static std::unique_ptr<CameraCapture> makeStandard();
};

} // namespace ostrel
