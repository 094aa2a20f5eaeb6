// Installs, updates and removes the Ostrel Camera service for this user, with one install state
// and its sentence for the settings page, and decides whether the installed service is another
// version than the one beside the application. Requests go through a VirtualCameraRequestRunner
// (SystemdCameraRunner in the studio); answers of a superseded request are ignored. The version
// beside the application may come later than the installer (it is read by running the service):
// until it has come, requests change the state at once but reach the runner only after it.
//
// Main thread only; nothing throws: every failure becomes a state with its sentence.
#pragma once

#include "VirtualCamera/VirtualCameraInstallState.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ostrel {

class VirtualCameraRequestRunner {
public:
    virtual ~VirtualCameraRequestRunner();
    // Runs one request; `event` is called on the main thread, once or more.
    virtual void run(VirtualCameraRequest request, std::function<void(VirtualCameraRequestEvent)> event) = 0;
};

class VirtualCameraInstaller {
public:
    // `application` is the studio program (OstrelMac); the service is the OstrelCamera beside it.
    VirtualCameraInstaller(bool bundled, std::filesystem::path application, std::optional<VirtualCameraVersion> bundledVersion,
        std::shared_ptr<VirtualCameraRequestRunner> runner);
    // The same with the version still being read: `bundledVersionRead` gives it.
    struct VersionToCome {};
    VirtualCameraInstaller(bool bundled, std::filesystem::path application, VersionToCome,
        std::shared_ptr<VirtualCameraRequestRunner> runner);

    VirtualCameraInstaller(const VirtualCameraInstaller&) = delete;
    VirtualCameraInstaller& operator=(const VirtualCameraInstaller&) = delete;

    // Whether an executable OstrelCamera lies beside the application.
    [[nodiscard]] static bool isBundled(const std::filesystem::path& application);
    // The version `OstrelCamera --version` prints ("Ostrel Camera <short> (<bundle>)"); none when it
    // cannot be run or says something else.
    [[nodiscard]] static std::optional<VirtualCameraVersion> bundledVersion(const std::filesystem::path& application);
    // Whether the application may be installed from where it lies: not inside a temporary folder.
    [[nodiscard]] static bool isInstallable(const std::filesystem::path& application);

    [[nodiscard]] const VirtualCameraInstallState& state() const { return m_state; }
    [[nodiscard]] bool activationOutstanding() const { return m_activationOutstanding; }
    [[nodiscard]] bool needsUpdate() const { return m_needsUpdate; }
    [[nodiscard]] int generation() const { return m_generation; }
    // Run after the installer changed its state.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

    // Asks about the service, unless a request is busy or an activation is outstanding.
    void refresh();
    // The same guard, then installs or replaces it.
    void install();
    // Removes it unless a request is busy; an outstanding activation does not block it.
    void remove();
    // The request itself, without the guards of the three above.
    void request(VirtualCameraRequest kind);
    // The version beside the application has been read; the requests made meanwhile go out in order.
    void bundledVersionRead(std::optional<VirtualCameraVersion> version);

private:
    void dispatch(int generation, VirtualCameraRequest kind);
    void handle(int generation, VirtualCameraRequest kind, const VirtualCameraRequestEvent& event);
    void changed();

    VirtualCameraInstallState m_state;
    bool m_activationOutstanding = false;
    bool m_needsUpdate = false;
    std::function<void()> m_onChange;
    std::shared_ptr<VirtualCameraRequestRunner> m_runner;
    bool m_bundled = false;
    std::filesystem::path m_application;
    std::optional<VirtualCameraVersion> m_bundledVersion;
    bool m_versionToCome = false;
    std::vector<std::pair<int, VirtualCameraRequest>> m_waiting; // made before the version came
    int m_generation = 0;
    std::shared_ptr<VirtualCameraInstaller*> m_self;
};

} // namespace ostrel
