// Who the frames and blocks of one start of the camera and microphone feed come from: the ids
// the compositor receives (the preferred ids trimmed, "default" for none or a blank one, never the
// devices' own ids) and, once the devices are open, their labels. Until bound, current() gives
// nothing and the start's handlers drop what arrives. Any thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class CameraMicIdentity {
public:
    struct Current {
        std::string cameraID;
        std::string cameraLabel;
        std::string microphoneID;
        std::string microphoneLabel;
        bool operator==(const Current&) const = default;
    };

    CameraMicIdentity(const std::optional<std::string>& preferredCameraID,
        const std::optional<std::string>& preferredMicrophoneID);

    // The preferred id trimmed of white space and line ends; "default" when absent or blank.
    [[nodiscard]] static std::string deviceID(const std::optional<std::string>& preferred);

    // The devices' names trimmed; "Camera" and "Microphone" for blank ones.
    void bind(std::string_view cameraLabel, std::string_view microphoneLabel);
    [[nodiscard]] std::optional<Current> current() const;

private:
    const std::string m_cameraID;
    const std::string m_microphoneID;
    mutable std::mutex m_gate;
    bool m_bound = false;
    std::string m_cameraLabel;
    std::string m_microphoneLabel;
};

} // namespace ostrel
