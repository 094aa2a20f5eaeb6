// The presenter's switch for the virtual camera, kept in the user defaults
// ("ostrel.virtualCamera.enabled"), with the installer that makes it effective: program frames
// are delivered only while the switch is on and the installed service is current and runs (the
// call apps' camera published, or still waiting for v4l2loopback: its socket's readers get the
// picture either way). With the switch
// on, an installed service of another version is replaced by itself. A refused install (the
// program in a temporary folder, a build without the service, a failed request) turns the switch
// back off, since nothing can be sent; the install state's sentence says why.
//
// Main thread only; nothing throws.
#pragma once

#include "VirtualCamera/VirtualCameraInstaller.hpp"

#include <functional>
#include <memory>
#include <string_view>

namespace ostrel {

class UserDefaults;

class VirtualCameraSettings {
public:
    static constexpr std::string_view enabledKey = "ostrel.virtualCamera.enabled";
    static constexpr std::string_view videoOnlyNote
        = "Ostrel Camera is video only. Choose your microphone separately in the call app.";
    // No system page approves the camera on Linux, so the settings page shows no link.
    static constexpr std::string_view settingsURL = "";

    VirtualCameraSettings(UserDefaults& defaults, std::shared_ptr<VirtualCameraInstaller> installer);
    VirtualCameraSettings(const VirtualCameraSettings&) = delete;
    VirtualCameraSettings& operator=(const VirtualCameraSettings&) = delete;

    [[nodiscard]] VirtualCameraInstaller& installer() const { return *m_installer; }
    [[nodiscard]] bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    // The switch is on and the service installed, current and running.
    [[nodiscard]] bool deliversFrames() const;
    void refresh();
    void retry();
    // Turns the switch off, then removes the service unless a request is busy.
    void remove();
    // Run after the switch or the install state changed.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

private:
    void installerChanged();
    void changed();

    std::shared_ptr<VirtualCameraInstaller> m_installer;
    bool m_enabled = false;
    std::function<void()> m_onChange;
    UserDefaults& m_defaults;
    std::shared_ptr<VirtualCameraSettings*> m_self;
};

} // namespace ostrel
