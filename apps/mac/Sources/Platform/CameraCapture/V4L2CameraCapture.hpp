// Camera capture through V4L2: the node a camera id names (V4L2Cameras::node), its current format
// when that is YUYV or Motion-JPEG (else the first of the two it offers, at its current size),
// memory-mapped streaming buffers, and one thread per session that waits for filled buffers,
// decodes them to BGRA and hands them back to the driver. Frames carry the driver's monotonic
// timestamp, or the time of dequeuing when the driver gives another clock. A node that reports
// an error or vanishes while streaming ends the session with deviceLost.
#pragma once

#include "Platform/CameraCapture/CameraCapture.hpp"
#include "Platform/CaptureDevices/VideoNodeProbe.hpp"

#include <memory>

namespace ostrel {

class VideoDevice;

class V4L2CameraCapture final : public CameraCapture {
public:
    // Without a probe, the nodes under /dev; without a device, the kernel's (a given one outlives
    // the capture and its sessions).
    explicit V4L2CameraCapture(std::unique_ptr<VideoNodeProbe> probe = nullptr, VideoDevice* device = nullptr);

    CameraCaptureOpened open(const std::string& uniqueID, CameraCaptureHandlers handlers) override;

private:
    std::unique_ptr<VideoNodeProbe> m_probe;
    VideoDevice& m_device;
};

} // namespace ostrel
