#include "Platform/CaptureDevices/FakeCaptureDevices.hpp"

namespace ostrel {

std::vector<CaptureDevice> FakeCaptureDevices::devices(CaptureMedia media)
{
    const std::lock_guard lock(m_mutex);
    return m_devices[media];
}

std::optional<std::string> FakeCaptureDevices::defaultDeviceID(CaptureMedia media)
{
    const std::lock_guard lock(m_mutex);
    return m_defaults[media];
}

void FakeCaptureDevices::setDevices(CaptureMedia media, std::vector<CaptureDevice> devices)
{
    const std::lock_guard lock(m_mutex);
    m_devices[media] = std::move(devices);
}

void FakeCaptureDevices::setDefault(CaptureMedia media, std::optional<std::string> uniqueID)
{
    const std::lock_guard lock(m_mutex);
    m_defaults[media] = std::move(uniqueID);
}

} // namespace ostrel
