// Cameras and microphones that a test lists, with chosen default devices.
#pragma once

#include "Platform/CaptureDevices/CaptureDevices.hpp"

#include <map>
#include <mutex>

namespace ostrel {

class FakeCaptureDevices final : public CaptureDevices {
public:
    std::vector<CaptureDevice> devices(CaptureMedia media) override;
    std::optional<std::string> defaultDeviceID(CaptureMedia media) override;

    void setDevices(CaptureMedia media, std::vector<CaptureDevice> devices);
    void setDefault(CaptureMedia media, std::optional<std::string> uniqueID);

private:
    std::mutex m_mutex;
    std::map<CaptureMedia, std::vector<CaptureDevice>> m_devices;
    std::map<CaptureMedia, std::optional<std::string>> m_defaults;
};

} // namespace ostrel
