// The cameras and microphones a capture session can open, each with a unique id that stays the
// same when the device is plugged in again, and the system's default device of each kind. On
// Linux cameras are V4L2 capture devices (V4L2Cameras) and microphones are PulseAudio sources
// that are not monitors of an output (PulseMicrophones).
//
// Devices also go away while they are used: watchRemovals() reports each camera or microphone
// that disappears, by its unique id (on Linux: a /dev/v4l/by-id entry or video node that vanishes,
// a PulseAudio source the server removes, every source of a server that goes away). The sound
// watches follow the monitors of outputs too (the system sound, a default microphone that is a
// monitor), and keep trying to reach a server that is away, so a server that restarts brings its
// sources back.
//
// Never throws: a kind that cannot be listed lists nothing, and a kind that cannot be watched
// reports nothing. Any thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

enum class CaptureMedia { video, audio };

// Whether a watch of arrivals also reports each source the sound server lists when the watch
// first reaches it, or only those that appear after that list. After the server itself went away,
// what it lists once it answers again is what came back: it may be back before the watch starts.
enum class ListedAtStart { ignored, reported };

struct CaptureDevice {
    std::string uniqueID;
    std::string localizedName;
    bool operator==(const CaptureDevice&) const = default;
};

// A running watch; destroying it ends the watch and waits for a report in progress.
class CaptureDeviceWatch {
public:
    virtual ~CaptureDeviceWatch();
};

class CaptureDevices {
public:
    using Removed = std::function<void(const std::string& uniqueID)>;
    using Arrived = std::function<void(const std::string& uniqueID)>;

    virtual ~CaptureDevices();

    // In the system's order.
    [[nodiscard]] virtual std::vector<CaptureDevice> devices(CaptureMedia media) = 0;
    [[nodiscard]] virtual std::optional<std::string> defaultDeviceID(CaptureMedia media) = 0;
    // Calls `removed` on a thread of the watch for every camera or microphone that goes away from
    // now on, until the watch is destroyed. The watch must end before this object does.
    [[nodiscard]] virtual std::unique_ptr<CaptureDeviceWatch> watchRemovals(Removed removed) = 0;
    // Calls `arrived` on a thread of the watch for every microphone (or monitor) that appears from
    // now on, until the watch is destroyed, and with `listed` reported for each one listed when the
    // watch first reaches the server. A server that is away is tried again every half second; each
    // source it lists when it answers again is reported as arrived. Null when the sound server
    // cannot be watched at all.
    [[nodiscard]] virtual std::unique_ptr<CaptureDeviceWatch> watchMicrophoneArrivals(Arrived arrived,
        ListedAtStart listed) = 0;
};

} // namespace ostrel
