/*
 * Derives alerts from a session's health, hides the dismissed ones and decides which to post.
 * While the session runs, poll() hands the complete current list to LiveAlertState::update(),
 * which compares it with the identifiers of the previous call. The first poll that finds the
 * session not running settles the final list and, after an encoder failure, stops the session;
 * later polls return false at once.
 */
#include "Live/LiveWatchdog.hpp"

#include "Live/LiveHealthSnapshot.hpp"
#include "Live/SimulcastSession.hpp"
#include "Platform/UserDefaults/UserDefaults.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel {

std::vector<LiveWatchdogAlert> LiveHealthSnapshot::alerts() const
{
    std::vector<LiveWatchdogAlert> list;
    // The destination's id is part of the alert id, so dismissing or limiting one destination's
    // alert leaves the others alone.
    for (const auto& destination : destinations)
        if (destination.state.starts_with("Down"))
            list.push_back({"down:" + destination.id,
                destination.name + " is down. " + destination.lastError.value_or(destination.state), destination.id, false});
    if (silent)
        list.push_back({"silent", "The program microphone has been silent for 10 seconds.", std::nullopt, false});
    if (frozen)
        list.push_back({"frozen", "The program picture is frozen or unchanged. Check the live picture.", std::nullopt, false});
    if (encoder.state.starts_with("Reconnecting"))
        list.push_back({"encoder", "The program encoder is reconnecting. The local take keeps recording.", std::nullopt, false});
    return list;
}

// The id stays dismissed until update() gets a list without it, so a condition that ends and comes
// back is shown again.
void LiveAlertState::dismiss(const std::string& id)
{
    m_dismissed.insert(id);
    std::erase_if(m_alerts, [&](const LiveWatchdogAlert& alert) { return alert.id == id; });
}

void LiveAlertState::update(const std::vector<LiveWatchdogAlert>& present, bool background, double now,
    LiveWatchdogNotifier* notifier)
{
    std::set<std::string> ids;
    for (const auto& alert : present)
        ids.insert(alert.id);
    std::erase_if(m_dismissed, [&](const std::string& id) { return !ids.contains(id); });
    m_alerts.clear();
    for (const auto& alert : present)
        if (!m_dismissed.contains(alert.id))
            m_alerts.push_back(alert);
    // A condition that ended while its notification was held back loses that notification.
    std::erase_if(m_pending, [&](const std::string& id) { return !ids.contains(id); });
    if (background) {
        for (const auto& alert : m_alerts) {
            const auto notified = m_notified.find(alert.id);
            const bool known = notified != m_notified.end();
            // An ongoing condition that was already notified stays quiet. An id that has not been
            // posted yet, perhaps because it began in the foreground, still gets its notification
            // here.
            if (m_conditions.contains(alert.id) && known && !m_pending.contains(alert.id))
                continue;
            // Example: posted at 100, gone, back at 130. As 30 < 60 it is held as pending; if it
            // is still present in a background update at 160, it is posted then and the minute
            // starts again.
            if (known && now - notified->second < 60) {
                m_pending.insert(alert.id);
                continue;
            }
            if (notifier) {
                notifier->post(alert);
                m_notified[alert.id] = now;
            }
            m_pending.erase(alert.id);
        }
    }
    // Stored last, because the loop above needs the identifiers of the previous call.
    m_conditions = std::move(ids);
}

bool LiveWatchdogMonitor::poll(SimulcastSession& session, bool background, double now, LiveWatchdogNotifier* notifier)
{
    if (m_ended)
        return false;
    const bool running = session.isRunning();
    const LiveHealthSnapshot snapshot = session.snapshot();
    if (running) {
        auto alerts = snapshot.alerts();
        const ProgramHealth program = session.programHealth();
        // The unchanged alert takes the place of the frozen one, so the list does not carry both.
        if (program.pictureUnchanged && !program.frozen) {
            std::erase_if(alerts, [](const LiveWatchdogAlert& alert) { return alert.id == "frozen"; });
            alerts.push_back({"unchanged", "Picture unchanged for 10 s. Check that this is the picture you want.",
                std::nullopt, false});
        }
        if (program.noMicrophone)
            alerts.push_back({"no-microphone", "No microphone in this stream.", std::nullopt, false});
        m_state.update(alerts, background, now, notifier);
        return true;
    }
    // Set before the final steps, so the notifier's end() is called at most once per monitor.
    m_ended = true;
    if (!snapshot.encoder.failure) {
        m_state.update({}, false, now, nullptr);
        if (notifier)
            notifier->end(true);
        return false;
    }
    // stop() gets a snapshot when a second reading still shows the failure. The alert below takes
    // its text from the first reading, where the failure is known to be set.
    const LiveHealthSnapshot fresh = session.snapshot();
    if (fresh.encoder.failure)
        session.stop(fresh);
    else
        session.stop(std::nullopt);
    m_state.update({{"encoder-stopped", "Go Live stopped: " + *snapshot.encoder.failure, std::nullopt, true}}, background,
        now, notifier);
    if (notifier)
        notifier->end(false);
    return false;
}

// Values outside 1 to 20 move to the nearer bound: 0 becomes 1 and 50 becomes 20.
LiveWatchdogSettings::LiveWatchdogSettings(long long retries) : maxRetries(std::clamp<long long>(retries, 1, 20)) {}

LiveWatchdogSettings LiveWatchdogSettings::load(const UserDefaults& defaults)
{
    if (!defaults.value(retriesKey))
        return LiveWatchdogSettings(5);
    return LiveWatchdogSettings(defaults.integerValue(retriesKey, 5));
}

} // namespace ostrel
