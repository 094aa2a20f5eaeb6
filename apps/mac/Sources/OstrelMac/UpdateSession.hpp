// The one stateful object of the self-update: made once by the application and handed to the
// "Software Update" window and every settings page. check() runs the update check and keeps its
// report; install() downloads, verifies and installs the update of that report, starts the
// relaunch and asks the application to quit. Both return at once; the work runs as background
// tasks, and its progress and results reach the members on the main thread, in the order the work
// reported them, each followed by `changed`.
//
// Main thread only, except waitForSwap(), which the orderly quit calls from its background work so
// that a quit never falls between the moves of a swap. Nothing throws.
#pragma once

#include "Update/UpdateReport.hpp"
#include "Update/UpdateSettings.hpp"

#include <QObject>

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class BackgroundTasks;
class FileManager;
class MainExecutor;
class UpdateSwapGate;
class UpdateTransport;

class UpdateSession final : public QObject {
    Q_OBJECT
public:
    // The phases in which no check or install starts.
    static constexpr std::array<std::string_view, 5> busyPhases {
        "downloading", "verifying-signature", "verifying-hash", "installing", "relaunching"};
    [[nodiscard]] static bool isBusy(std::string_view phase);

    struct Services {
        UpdateSettings settings;
        MainExecutor& main;
        BackgroundTasks& background;
        FileManager& fileManager;
        // Asks the application to quit in order; the relaunch script waits for this process to end.
        std::function<void()> terminate;
        // The check's transport; none: libcurl with the settings' trust.
        std::function<std::unique_ptr<UpdateTransport>()> transport;
        // The process the relaunch waits for; none: this one.
        std::function<pid_t()> relaunchAfter;
    };

    explicit UpdateSession(Services services, QObject* parent = nullptr);
    ~UpdateSession() override;

    [[nodiscard]] const std::optional<UpdateReport>& report() const { return m_report; }
    [[nodiscard]] bool checking() const { return m_checking; }
    // Empty while idle, one of busyPhases, or "failed".
    [[nodiscard]] const std::string& phase() const { return m_phase; }
    [[nodiscard]] std::uint64_t received() const { return m_received; }
    [[nodiscard]] std::optional<std::uint64_t> total() const { return m_total; }
    [[nodiscard]] const std::string& installError() const { return m_installError; }
    [[nodiscard]] bool busy() const { return isBusy(m_phase); }
    [[nodiscard]] const UpdateSettings& settings() const { return m_services.settings; }

    // Does nothing while a check runs or an install is busy; empties the phase and the install
    // error when it starts.
    void check();
    // Does nothing without an "available" report that names an archive, or while an install is busy.
    void install();

    // Closes the swap gate and returns once no swap of the installed app runs. Any thread.
    void waitForSwap();

signals:
    void changed();

private:
    [[nodiscard]] std::function<void(std::function<void(UpdateSession&)>)> teller();

    Services m_services;
    std::shared_ptr<UpdateSwapGate> m_gate;
    std::shared_ptr<int> m_alive;
    std::optional<UpdateReport> m_report;
    bool m_checking = false;
    std::string m_phase;
    std::uint64_t m_received = 0;
    std::optional<std::uint64_t> m_total;
    std::string m_installError;
};

} // namespace ostrel
