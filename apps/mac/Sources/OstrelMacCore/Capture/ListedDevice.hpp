// A camera or microphone as the source board lists it, and the presenter's device choice with
// that choice tested against what is listed now. Plain values; any thread.
#pragma once

#include <string>

namespace ostrel {

struct ListedDevice {
    std::string uniqueID; // never empty
    std::string name;     // trimmed; "Device" when the system gives a blank name

    [[nodiscard]] const std::string& id() const { return uniqueID; }
    bool operator==(const ListedDevice&) const = default;
};

// A chosen device by its unique id, or the system's default device.
struct DeviceChoice {
    enum class Kind { automatic, chosen };

    Kind kind = Kind::automatic;
    std::string id; // empty for automatic

    [[nodiscard]] static DeviceChoice automatic() { return {}; }
    [[nodiscard]] static DeviceChoice chosen(std::string uniqueID) { return {Kind::chosen, std::move(uniqueID)}; }
    [[nodiscard]] bool isChosen() const { return kind == Kind::chosen; }

    bool operator==(const DeviceChoice&) const = default;
};

// A device choice against the listed devices: an unplugged choice keeps its id so that it applies
// again when the device comes back.
struct KeptDevice {
    enum class Kind { automatic, chosen, unplugged };

    Kind kind = Kind::automatic;
    std::string id;

    bool operator==(const KeptDevice&) const = default;
};

} // namespace ostrel
