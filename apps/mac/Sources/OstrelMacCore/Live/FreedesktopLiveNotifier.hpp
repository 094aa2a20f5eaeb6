// Turns one live session's watchdog alerts into desktop notifications with "Retry" and "Show Live"
// buttons, and carries the presenter's answer back: retry one destination, restart a broadcast
// that stopped on a failure, or bring the go-live page forward.
//
// Main thread only. post() and end() only schedule work on the main executor, so what a watchdog
// poll posts or ends takes effect after the poll returns. The process-wide route table holds each
// registered notifier strongly until it ends with its notifications removed; answers find their
// notifier by the route in the notification, so an answer for an ended session does nothing.
#pragma once

#include "Live/LiveWatchdog.hpp"

#include <functional>
#include <memory>
#include <string>

namespace ostrel {

class DesktopNotifications;
class MainExecutor;
class SimulcastSession;
class UserDefaults;

struct LiveNotifierServices {
    DesktopNotifications& notifications;
    MainExecutor& executor;
    UserDefaults& defaults;
    // Brings the application's window to the front; may be empty.
    std::function<void()> activate;
};

class FreedesktopLiveNotifier final : public LiveWatchdogNotifier, public std::enable_shared_from_this<FreedesktopLiveNotifier> {
public:
    static constexpr const char* title = "Ostrel Live";
    static constexpr const char* deniedKey = "ostrel.live.notificationsDenied";
    static constexpr const char* retryCategory = "live-retry";
    static constexpr const char* showCategory = "live-show";

    // `route` is a new random identifier. The session is held weakly.
    FreedesktopLiveNotifier(LiveNotifierServices services, std::weak_ptr<SimulcastSession> session,
        std::function<void()> restartLive, std::function<void()> showLive);

    [[nodiscard]] const std::string& route() const { return m_route; }
    [[nodiscard]] std::shared_ptr<SimulcastSession> session() const { return m_session.lock(); }
    [[nodiscard]] bool ended() const { return m_ended; }
    [[nodiscard]] bool terminal() const { return m_terminal; }
    [[nodiscard]] bool denied() const { return m_denied; }
    // Called on the main thread after `ended`, `terminal` or `denied` changed.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

    // Registers the route, installs the answer handler and asks whether notifications may be
    // shown; the answer sets `denied` and is stored under "ostrel.live.notificationsDenied".
    void authorizeAtLiveStart();
    void post(const LiveWatchdogAlert& alert) override;
    void end(bool removingDelivered) override;
    // Removing: ends the notifier, leaves the route table and closes this route's notifications
    // (other sessions' stay). Not removing: marks it terminal and keeps both, so "Retry" on the
    // stop notification can still reach it.
    void finish(bool removingDelivered);

    // Carries out an answer; a route that is not registered is ignored. Main thread.
    static void handle(const std::string& action, const std::string& route, const std::string& destination,
        bool restartLive);
    [[nodiscard]] static bool isRegistered(const std::string& route);

private:
    void show(const LiveWatchdogAlert& alert);
    void changed();

    LiveNotifierServices m_services;
    const std::string m_route;
    const std::weak_ptr<SimulcastSession> m_session;
    const std::function<void()> m_restartLive;
    const std::function<void()> m_showLive;
    std::function<void()> m_onChange;
    bool m_ended = false;
    bool m_terminal = false;
    bool m_denied = false;
};

} // namespace ostrel
