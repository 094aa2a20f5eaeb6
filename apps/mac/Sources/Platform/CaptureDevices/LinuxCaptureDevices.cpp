/*
 * Joins the camera side (a node probe and a folder watch) and the PulseAudio side behind one
 * interface. Nothing is cached: each listing probes the nodes or asks the sound server again, so
 * an audio query can block while the server is slow to answer.
 */
#include "Platform/CaptureDevices/LinuxCaptureDevices.hpp"

#include "Platform/CaptureDevices/PulseMicrophones.hpp"
#include "Platform/CaptureDevices/PulseSourceWatch.hpp"
#include "Platform/CaptureDevices/VideoNodeWatch.hpp"

namespace ostrel {

CaptureDevices::~CaptureDevices() = default;
CaptureDeviceWatch::~CaptureDeviceWatch() = default;

namespace {

// Both watches at once; either may be missing (no node folder, no sound server).
class RemovalWatch final : public CaptureDeviceWatch {
public:
    RemovalWatch(std::unique_ptr<CaptureDeviceWatch> cameras, std::unique_ptr<CaptureDeviceWatch> microphones)
        : m_cameras(std::move(cameras)), m_microphones(std::move(microphones))
    {
    }

private:
    std::unique_ptr<CaptureDeviceWatch> m_cameras;
    std::unique_ptr<CaptureDeviceWatch> m_microphones;
};

} // namespace

LinuxCaptureDevices::LinuxCaptureDevices(OwnVirtualCamera ownCamera, std::unique_ptr<VideoNodeProbe> probe,
    std::filesystem::path devicesFolder)
    : m_ownCamera(std::move(ownCamera)), m_probe(probe ? std::move(probe) : std::make_unique<LinuxVideoNodeProbe>(devicesFolder)),
      m_devicesFolder(std::move(devicesFolder))
{
}

std::unique_ptr<CaptureDeviceWatch> LinuxCaptureDevices::watchRemovals(Removed removed)
{
    // The camera watch lists devices through this object, so it must end before the object is
    // destroyed. The callback is copied into both watches.
    auto cameras = VideoNodeWatch::start(m_devicesFolder, [this] { return devices(CaptureMedia::video); }, removed);
    auto microphones = PulseSourceWatch::start(removed);
    return std::make_unique<RemovalWatch>(std::move(cameras), std::move(microphones));
}

std::unique_ptr<CaptureDeviceWatch> LinuxCaptureDevices::watchMicrophoneArrivals(Arrived arrived, ListedAtStart listed)
{
    // The empty first callback leaves removals out of this watch.
    return PulseSourceWatch::start({}, std::move(arrived), listed);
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
            // The studio's own camera is passed over: with it listed first and a webcam second,
            // the webcam is the default, and with it alone there is none.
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
