// The capture devices of this machine: V4L2 cameras (with the studio's own virtual camera under
// its fixed id) and PulseAudio microphones. The default camera is the first camera listed.
// Removals are followed through inotify on the device folder and PulseAudio's source events.
#pragma once

#include "Platform/CaptureDevices/CaptureDevices.hpp"
#include "Platform/CaptureDevices/V4L2Cameras.hpp"

#include <filesystem>
#include <memory>

namespace ostrel {

class LinuxCaptureDevices final : public CaptureDevices {
public:
    // `devicesFolder` holds the video nodes and their v4l/by-id names.
    explicit LinuxCaptureDevices(OwnVirtualCamera ownCamera, std::unique_ptr<VideoNodeProbe> probe = nullptr,
        std::filesystem::path devicesFolder = "/dev");

    std::vector<CaptureDevice> devices(CaptureMedia media) override;
    std::optional<std::string> defaultDeviceID(CaptureMedia media) override;
    std::unique_ptr<CaptureDeviceWatch> watchRemovals(Removed removed) override;
    std::unique_ptr<CaptureDeviceWatch> watchMicrophoneArrivals(Arrived arrived, ListedAtStart listed) override;

private:
    OwnVirtualCamera m_ownCamera;
    std::unique_ptr<VideoNodeProbe> m_probe;
    std::filesystem::path m_devicesFolder;
};

} // namespace ostrel
