// The capture devices of this machine: V4L2 cameras (with the studio's own virtual camera under
// its fixed id) and PulseAudio microphones. The default camera is the first camera listed.
#pragma once

#include "Platform/CaptureDevices/CaptureDevices.hpp"
#include "Platform/CaptureDevices/V4L2Cameras.hpp"

#include <memory>

namespace ostrel {

class LinuxCaptureDevices final : public CaptureDevices {
public:
    explicit LinuxCaptureDevices(OwnVirtualCamera ownCamera, std::unique_ptr<VideoNodeProbe> probe = nullptr);

    std::vector<CaptureDevice> devices(CaptureMedia media) override;
    std::optional<std::string> defaultDeviceID(CaptureMedia media) override;

private:
    OwnVirtualCamera m_ownCamera;
    std::unique_ptr<VideoNodeProbe> m_probe;
};

} // namespace ostrel
