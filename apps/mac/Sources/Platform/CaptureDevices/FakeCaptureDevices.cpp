/*
 * Keeps device lists in memory and calls the watchers' callbacks directly from the call that plugs
 * or unplugs. One mutex guards the lists and the pointers to the two watcher groups, and each
 * group has its own mutex for its callbacks. The first is released before the second is taken, so
 * a callback can call devices() without deadlock. A callback must not end or start a watch of its
 * own group, because that mutex is held while it runs.
 */
#include "Platform/CaptureDevices/FakeCaptureDevices.hpp"

#include <algorithm>

namespace ostrel {

struct FakeCaptureDevices::Watchers {
    std::mutex mutex;
    std::map<int, Removed> running;
    // Keys only count up, so after watches 0 and 1 the next gets 2 even if 0 has ended, and an
    // ending watch erases only its own entry.
    int next = 0;
};

namespace {

class FakeWatch final : public CaptureDeviceWatch {
public:
    FakeWatch(std::shared_ptr<FakeCaptureDevices::Watchers> watchers, int key) : m_watchers(std::move(watchers)), m_key(key) {}
    ~FakeWatch() override
    {
        const std::lock_guard lock(m_watchers->mutex);
        m_watchers->running.erase(m_key);
    }

private:
    // Shared ownership keeps the mutex and map alive for the destructor, whatever happens to the
    // device object.
    std::shared_ptr<FakeCaptureDevices::Watchers> m_watchers;
    int m_key;
};

} // namespace

std::vector<CaptureDevice> FakeCaptureDevices::devices(CaptureMedia media)
{
    const std::lock_guard lock(m_mutex);
    // Indexing inserts an empty list for a kind not set yet, so even this read changes the map and
    // needs the lock.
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

std::unique_ptr<CaptureDeviceWatch> FakeCaptureDevices::watchRemovals(Removed removed)
{
    return watch(m_watchers, std::move(removed));
}

std::unique_ptr<CaptureDeviceWatch> FakeCaptureDevices::watchMicrophoneArrivals(Arrived arrived, ListedAtStart listed)
{
    if (listed == ListedAtStart::reported) {
        // Walks a copy of the list with no lock held, before the callback is registered and moved
        // away.
        for (const CaptureDevice& microphone : devices(CaptureMedia::audio))
            arrived(microphone.uniqueID);
    }
    return watch(m_arrivalWatchers, std::move(arrived));
}

// Serves both groups, as the two callback types are the same std::function. The group is created
// at its first watch, so a null pointer elsewhere means nobody has ever watched.
std::unique_ptr<CaptureDeviceWatch> FakeCaptureDevices::watch(std::shared_ptr<Watchers>& kind, Removed report)
{
    std::shared_ptr<Watchers> watchers;
    {
        const std::lock_guard lock(m_mutex);
        if (!kind)
            kind = std::make_shared<Watchers>();
        watchers = kind;
    }
    const std::lock_guard lock(watchers->mutex);
    const int key = watchers->next++;
    watchers->running.emplace(key, std::move(report));
    return std::make_unique<FakeWatch>(watchers, key);
}

void FakeCaptureDevices::plugInMicrophone(const CaptureDevice& microphone)
{
    std::shared_ptr<Watchers> watchers;
    {
        const std::lock_guard lock(m_mutex);
        // Listed before it is reported, so a callback that asks for the devices already finds it.
        // An id already on the list is added a second time.
        m_devices[CaptureMedia::audio].push_back(microphone);
        watchers = m_arrivalWatchers;
    }
    if (!watchers)
        return;
    const std::lock_guard lock(watchers->mutex);
    for (const auto& [key, arrived] : watchers->running)
        arrived(microphone.uniqueID);
}

void FakeCaptureDevices::unplug(const std::string& uniqueID)
{
    std::shared_ptr<Watchers> watchers;
    {
        const std::lock_guard lock(m_mutex);
        // Removes the id from cameras and microphones alike. The report below goes out even when
        // no device had that id.
        for (auto& [media, devices] : m_devices)
            std::erase_if(devices, [&](const CaptureDevice& device) { return device.uniqueID == uniqueID; });
        watchers = m_watchers;
    }
    if (!watchers)
        return;
    // Held while reporting, as a real watch's destructor waits for a report in progress.
    const std::lock_guard lock(watchers->mutex);
    for (const auto& [key, removed] : watchers->running)
        removed(uniqueID);
}

int FakeCaptureDevices::runningWatches() const
{
    std::shared_ptr<Watchers> watchers;
    {
        const std::lock_guard lock(m_mutex);
        // Counts removal watches only; arrival watches are in the other group.
        watchers = m_watchers;
    }
    if (!watchers)
        return 0;
    const std::lock_guard lock(watchers->mutex);
    return static_cast<int>(watchers->running.size());
}

} // namespace ostrel
