// Permission states read from the machine. Under X11: the X display for screen, keys and pointer.
// On a Wayland session (as DesktopSession tells it from the environment), never X11: the desktop
// portal's ScreenCast for the screen and its GlobalShortcuts for the keys, and for clicks the pointer
// devices under `devices`/input with their buttons read from `sys`. Everywhere: the video device
// nodes for the camera; the sound server's socket, else the capture device nodes, for the
// microphone. `devices` and `sys` let tests point the device folders elsewhere.
#pragma once

#include "Platform/Permissions/Permissions.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ostrel {

class PortalProperties;

class LinuxPermissions final : public Permissions {
public:
    // `environment` holds DISPLAY, WAYLAND_DISPLAY, XDG_SESSION_TYPE, DBUS_SESSION_BUS_ADDRESS,
    // PULSE_SERVER and XDG_RUNTIME_DIR as the process sees them.
    LinuxPermissions(std::filesystem::path devices, std::map<std::string, std::string> environment,
        std::filesystem::path sys = "/sys");
    ~LinuxPermissions() override;
    AccessStates states() override;

    // The states of the device nodes in `folder` whose names start with `prefix`: unsupported
    // when there is none, granted when one can be opened for reading and writing, else denied.
    [[nodiscard]] static AccessState nodes(const std::filesystem::path& folder, std::string_view prefix);
    // What the pointer devices give clicks: readable when one may be read, else unreadable with the
    // first one's group, else absent.
    [[nodiscard]] static ClickSources clickSources(const std::filesystem::path& devices, const std::filesystem::path& sys);

private:
    [[nodiscard]] bool wayland() const;
    [[nodiscard]] AccessStates waylandStates();
    // Starts asking the portal on `bus` what it offers, once.
    void askPortal(const std::string& bus);
    [[nodiscard]] std::optional<std::string> sessionBus() const;
    AccessState display() const;
    AccessState microphone() const;

    std::filesystem::path m_devices;
    std::filesystem::path m_sys;
    std::map<std::string, std::string> m_environment;
    // What the desktop portal offers, asked once on a Wayland session at the first reading.
    std::mutex m_portalMutex;
    std::unique_ptr<PortalProperties> m_portal;
};

} // namespace ostrel
