#include "Platform/CaptureDevices/LinuxCaptureDevices.hpp"

#include "Platform/CaptureDevices/PulseMicrophones.hpp"

namespace ostrel {

CaptureDevices::~CaptureDevices() = default;

LinuxCaptureDevices::LinuxCaptureDevices(OwnVirtualCamera ownCamera, std::unique_ptr<VideoNodeProbe> probe)
    : m_ownCamera(std::move(ownCamera)), m_probe(probe ? std::move(probe) : std::make_unique<LinuxVideoNodeProbe>())
{
}

std::vector<CaptureDevice> LinuxCaptureDevices::devices(CaptureMedia media)
{
    switch (media) {
    case CaptureMedia::video:
        return V4L2Cameras::list(m_probe->nodes(), m_ownCamera);
    case CaptureMedia::audio:
        return PulseMicrophones::list().microphones;
    }
    return {};
}

std::optional<std::string> LinuxCaptureDevices::defaultDeviceID(CaptureMedia media)
{
    switch (media) {
    case CaptureMedia::video:
        for (const CaptureDevice& camera : devices(CaptureMedia::video)) {
            if (camera.uniqueID != m_ownCamera.uniqueID)
                return camera.uniqueID;
        }
        return std::nullopt;
    case CaptureMedia::audio:
        return PulseMicrophones::list().defaultSource;
    }
    return std::nullopt;
}

} // namespace ostrel
