// The source of one start's second-camera frames: the camera id, the compositor epoch the start
// is bound to, and once the device is open its label. Until bound, current() gives nothing and
// frames are dropped. Any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class SecondCameraIdentity {
public:
    struct Current {
        std::string cameraID;
        std::uint64_t epoch = 0;
        std::string label;
        bool operator==(const Current&) const = default;
    };

    SecondCameraIdentity(std::string cameraID, std::uint64_t epoch);

    // The device's name trimmed; "Second camera" when that leaves nothing.
    [[nodiscard]] static std::string labelFor(std::string_view name);
    // Binds the label `labelFor` gives the device's name.
    void bind(std::string_view label);
    [[nodiscard]] std::optional<Current> current() const;

private:
    const std::string m_cameraID;
    const std::uint64_t m_epoch;
    mutable std::mutex m_gate;
    bool m_bound = false;
    std::string m_label;
};

} // namespace ostrel
