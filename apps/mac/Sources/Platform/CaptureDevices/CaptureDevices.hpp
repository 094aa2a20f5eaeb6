// The cameras and microphones a capture session can open, each with a unique id that stays the
// same when the device is plugged in again, and the system's default device of each kind. On
// Linux cameras are V4L2 capture devices (V4L2Cameras) and microphones are PulseAudio sources
// that are not monitors of an output (PulseMicrophones).
//
// Never throws: a kind that cannot be listed lists nothing. Any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

enum class CaptureMedia { video, audio };

struct CaptureDevice {
    std::string uniqueID;
    std::string localizedName;
    bool operator==(const CaptureDevice&) const = default;
};

class CaptureDevices {
public:
    virtual ~CaptureDevices();

    // In the system's order.
    [[nodiscard]] virtual std::vector<CaptureDevice> devices(CaptureMedia media) = 0;
    [[nodiscard]] virtual std::optional<std::string> defaultDeviceID(CaptureMedia media) = 0;
};

} // namespace ostrel
