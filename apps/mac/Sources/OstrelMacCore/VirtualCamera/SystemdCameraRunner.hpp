// The installer's requests on Linux: Ostrel Camera runs as a systemd user unit
// (~/.config/systemd/user/ostrel-camera.service) started from the OstrelCamera beside the studio,
// with OSTREL_CAMERA_APPLICATION naming the studio it admits. Installing writes the unit, reloads
// the user manager and enables it now; removing disables it now and deletes the unit. The camera
// call apps see is a v4l2loopback device labelled "Ostrel Camera", which only the administrator
// can load: until one exists an installed service waits for "approval", polled once a second.
// Nothing runs as root.
//
// systemctl runs on background work; events come back on the main thread. A user manager that
// cannot be reached asks for a new login; any other failure carries systemctl's own message.
#pragma once

#include "VirtualCamera/VirtualCameraInstaller.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class BackgroundTasks;
class MainExecutor;
class MainTimer;

class SystemdCameraRunner final : public VirtualCameraRequestRunner,
                                  public std::enable_shared_from_this<SystemdCameraRunner> {
public:
    static constexpr const char* unitName = "ostrel-camera.service";

    struct Settings {
        std::filesystem::path application; // the studio program
        std::filesystem::path unitFolder; // default: $XDG_CONFIG_HOME/systemd/user
        std::filesystem::path systemctl = "systemctl"; // found on PATH by the launcher
        std::optional<VirtualCameraVersion> version; // written into the unit as its marker
        // The loopback device labelled "Ostrel Camera"; default: the one the service looks for.
        std::function<std::optional<std::filesystem::path>()> findLoopback;
    };

    SystemdCameraRunner(Settings settings, MainExecutor& main, MainTimer& timer, BackgroundTasks& background);

    void run(VirtualCameraRequest request, std::function<void(VirtualCameraRequestEvent)> event) override;
    // The marker of the units written by later requests (main thread).
    void setVersion(std::optional<VirtualCameraVersion> version) { m_settings.version = std::move(version); }

    // The unit's text for a service, application and version.
    [[nodiscard]] static std::string unitText(const std::filesystem::path& service, const std::filesystem::path& application,
        const std::optional<VirtualCameraVersion>& version);
    // The version marker of a unit's text; none when it has none.
    [[nodiscard]] static std::optional<VirtualCameraVersion> marker(const std::string& unit);

private:
    using Event = std::function<void(VirtualCameraRequestEvent)>;
    [[nodiscard]] std::filesystem::path unitFile() const;
    // Runs `systemctl --user <arguments>`: none on success, else the failure event.
    [[nodiscard]] std::optional<VirtualCameraRequestEvent> systemctl(const std::vector<std::string>& arguments) const;
    void deliver(const Event& event, VirtualCameraRequestEvent answer);
    void awaitLoopback(int generation, Event event);

    Settings m_settings;
    MainExecutor& m_main;
    MainTimer& m_timer;
    BackgroundTasks& m_background;
    int m_generation = 0; // main thread
};

} // namespace ostrel
