// Turns a live session's health into alerts with fixed identifiers and sentences, keeps which
// ones the presenter dismissed, and limits notifications: one per occurrence of a condition, and a
// condition that comes back at most once a minute. Plain values owned by the caller (the go-live
// page, on the main thread); also the retry setting "ostrel.live.maxRetries".
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

class SimulcastSession;
class UserDefaults;

struct LiveWatchdogAlert {
    std::string id;
    std::string message;
    std::optional<std::string> destinationID;
    bool restartsLive = false;
    bool operator==(const LiveWatchdogAlert&) const = default;
};

class LiveWatchdogNotifier {
public:
    virtual ~LiveWatchdogNotifier() = default;
    virtual void post(const LiveWatchdogAlert& alert) = 0;
    virtual void end(bool /*removingDelivered*/) {}
};

class LiveAlertState {
public:
    [[nodiscard]] const std::vector<LiveWatchdogAlert>& alerts() const { return m_alerts; }
    void dismiss(const std::string& id);
    // `now` in seconds of system uptime.
    void update(const std::vector<LiveWatchdogAlert>& present, bool background, double now, LiveWatchdogNotifier* notifier);

private:
    std::set<std::string> m_conditions;
    std::set<std::string> m_dismissed;
    std::map<std::string, double> m_notified;
    std::set<std::string> m_pending;
    std::vector<LiveWatchdogAlert> m_alerts;
};

class LiveWatchdogMonitor {
public:
    [[nodiscard]] const LiveAlertState& state() const { return m_state; }
    void dismiss(const std::string& id) { m_state.dismiss(id); }
    // True while the session runs; the poll that finds it ended gives the final list.
    bool poll(SimulcastSession& session, bool background, double now, LiveWatchdogNotifier* notifier);

private:
    LiveAlertState m_state;
    bool m_ended = false;
};

struct LiveWatchdogSettings {
    static constexpr const char* retriesKey = "ostrel.live.maxRetries";
    explicit LiveWatchdogSettings(long long maxRetries = 5);
    [[nodiscard]] static LiveWatchdogSettings load(const UserDefaults& defaults);
    long long maxRetries = 5;
    bool operator==(const LiveWatchdogSettings&) const = default;
};

} // namespace ostrel
