// Cameras and microphones that a test lists, with chosen default devices; unplugging one takes it
// off the list and reports it to every running removal watch, plugging a microphone in puts it on
// the list and reports it to every running arrival watch, on the test's thread. An arrival watch
// that reports what is listed at its start does so on the thread that starts it.
#pragma once

#include "Platform/CaptureDevices/CaptureDevices.hpp"

#include <map>
#include <memory>
#include <mutex>

namespace ostrel {

class FakeCaptureDevices final : public CaptureDevices {
public:
    std::vector<CaptureDevice> devices(CaptureMedia media) override;
    std::optional<std::string> defaultDeviceID(CaptureMedia media) override;
    std::unique_ptr<CaptureDeviceWatch> watchRemovals(Removed removed) override;
    std::unique_ptr<CaptureDeviceWatch> watchMicrophoneArrivals(Arrived arrived, ListedAtStart listed) override;

    void setDevices(CaptureMedia media, std::vector<CaptureDevice> devices);
    void setDefault(CaptureMedia media, std::optional<std::string> uniqueID);
    void unplug(const std::string& uniqueID);
    void plugInMicrophone(const CaptureDevice& microphone);
    [[nodiscard]] int runningWatches() const;

    struct Watchers;

private:
    mutable std::mutex m_mutex;
    std::map<CaptureMedia, std::vector<CaptureDevice>> m_devices;
    std::map<CaptureMedia, std::optional<std::string>> m_defaults;
    std::shared_ptr<Watchers> m_watchers;
    std::shared_ptr<Watchers> m_arrivalWatchers;
    [[nodiscard]] std::unique_ptr<CaptureDeviceWatch> watch(std::shared_ptr<Watchers>& watchers, Removed report);
};

} // namespace ostrel
