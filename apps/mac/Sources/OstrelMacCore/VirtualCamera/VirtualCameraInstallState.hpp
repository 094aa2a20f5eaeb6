// Where the Ostrel Camera service stands for this user, with the sentence the settings page shows
// and whether a request is running. On Linux the service is a systemd user unit; the camera that
// call apps see is a v4l2loopback device labelled "Ostrel Camera". Plain values; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct VirtualCameraVersion {
    std::string bundleVersion;
    std::string shortVersion;
    bool operator==(const VirtualCameraVersion&) const = default;
};

enum class VirtualCameraRequest { inspect, activate, deactivate };

// What the system answered to one request.
struct VirtualCameraRequestEvent {
    enum class Kind { found, failed, completed, needsApproval, restartRequired };
    Kind kind = Kind::completed;
    // found
    bool enabled = false;
    bool awaitingApproval = false;
    bool removing = false;
    std::optional<VirtualCameraVersion> version;
    // failed
    std::string reason;
};

class VirtualCameraInstallState {
public:
    enum class Kind { notBundled, notInstalled, installing, updating, needsApproval, installed, needsAppInApplications,
        removing, restartRequired, failed };

    VirtualCameraInstallState(Kind kind = Kind::notInstalled) : m_kind(kind) {}
    [[nodiscard]] static VirtualCameraInstallState restartRequired(bool removing);
    [[nodiscard]] static VirtualCameraInstallState failed(std::string sentence);
    // The state of a failed request: "Ostrel Camera could not be installed. " and the reason
    // ("Try again." when empty).
    [[nodiscard]] static VirtualCameraInstallState failure(std::string_view reason);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool removing() const { return m_removing; }
    [[nodiscard]] std::string text() const;
    [[nodiscard]] bool busy() const;
    // The service is enabled and running: installed, or waiting for the call apps' camera device
    // (it relays to the readers of its socket meanwhile).
    [[nodiscard]] bool serviceRuns() const { return m_kind == Kind::installed || m_kind == Kind::needsApproval; }

    bool operator==(const VirtualCameraInstallState&) const = default;

private:
    Kind m_kind = Kind::notInstalled;
    bool m_removing = false;
    std::string m_sentence;
};

} // namespace ostrel
