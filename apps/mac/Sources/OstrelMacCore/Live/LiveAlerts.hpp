// Watches one running broadcast for trouble while the presenter is on air: once a second it has
// the session's watchdog look at its health, keeps the alerts the go-live page shows as banners,
// and hands new ones to the session's notifier while the studio is in the background.
//
// One controller per session: begin() for a session that already has a polling controller
// returns that one. The process-wide table holds each controller (and its session) strongly while
// its loop runs; the loop ends by itself at the first poll that finds the session stopped, and the
// controller keeps its last alert list for banners still shown. Main thread only.
#pragma once

#include "Live/LiveWatchdog.hpp"
#include "Live/FreedesktopLiveNotifier.hpp"
#include "Live/ProgramWatch.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ostrel {

class MainTimer;
class SimulcastSession;

struct LiveAlertsEnvironment {
    LiveNotifierServices notifier;
    MainTimer& timer;
    // True when the studio is not the active application.
    std::function<bool()> isBackground;
    // Seconds of system uptime; empty: ProgramWatch::uptime.
    std::function<double()> uptime;
};

class LiveAlerts final : public std::enable_shared_from_this<LiveAlerts> {
public:
    static constexpr std::chrono::seconds pollInterval {1};

    // The session's controller, made and started when it has none polling. `restartLive` starts
    // the broadcast again with the session's targets; `showLive` brings the go-live page forward.
    [[nodiscard]] static std::shared_ptr<LiveAlerts> begin(const std::shared_ptr<SimulcastSession>& session,
        MicrophoneChoice microphoneSelected, std::function<void()> restartLive, std::function<void()> showLive,
        LiveAlertsEnvironment environment);
    // The polling controller of this session, if any.
    [[nodiscard]] static std::shared_ptr<LiveAlerts> of(const SimulcastSession* session);
    // When the session was first seen on air: `now` at the first call for it, the same time at
    // every later call, whichever page or showing asks, so the on-air clock does not restart when
    // the presenter visits another page. Forgotten once the session object is gone.
    [[nodiscard]] static std::chrono::steady_clock::time_point onAirSince(
        const std::shared_ptr<SimulcastSession>& session, std::chrono::steady_clock::time_point now);

    LiveAlerts(const std::shared_ptr<SimulcastSession>& session, std::function<void()> restartLive,
        std::function<void()> showLive, LiveAlertsEnvironment environment);

    [[nodiscard]] const LiveWatchdogMonitor& monitor() const { return m_monitor; }
    [[nodiscard]] const std::shared_ptr<FreedesktopLiveNotifier>& notifier() const { return m_notifier; }
    [[nodiscard]] bool isPolling() const { return m_session != nullptr; }
    // Hides the alert until its condition clears.
    void dismiss(const std::string& id);

    // Called on the main thread after each change of the monitor or of the notifier's flags.
    // Returns a token for removeObserver.
    int addObserver(std::function<void()> observer);
    void removeObserver(int token);

private:
    void startPolling();
    void pollOnce();
    void changed();

    LiveAlertsEnvironment m_environment;
    LiveWatchdogMonitor m_monitor;
    const std::shared_ptr<FreedesktopLiveNotifier> m_notifier;
    // Held while the loop runs, which also keeps its address from being reused as another
    // session's key in the table.
    std::shared_ptr<SimulcastSession> m_session;
    std::map<int, std::function<void()>> m_observers;
    int m_nextToken = 0;
};

} // namespace ostrel
