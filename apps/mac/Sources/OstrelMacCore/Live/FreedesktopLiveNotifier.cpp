/*
 * Carries a watchdog alert out to the desktop and the presenter's answer back to the same
 * notifier. Each notification carries the notifier's route in its userInfo, and handle() uses that
 * text to find the notifier in the route table again. Authorization answers, posted alerts and
 * endings are queued on the executor with a weak pointer, so work for a notifier that is gone by
 * then does nothing. finish() decides how long answers can still arrive: the terminal form keeps
 * the table entry for a later restart, while the removing form drops it.
 */
#include "Live/FreedesktopLiveNotifier.hpp"

#include "Live/SimulcastSession.hpp"
#include "Platform/DesktopNotifications/DesktopNotifications.hpp"
#include "Platform/UserDefaults/UserDefaults.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/UUID.hpp"

#include <nlohmann/json.hpp>

#include <map>

namespace ostrel {

namespace {

// No lock guards the table, so callbacks from other threads must go through the executor before
// they touch it.
std::map<std::string, std::shared_ptr<FreedesktopLiveNotifier>>& routes()
{
    static std::map<std::string, std::shared_ptr<FreedesktopLiveNotifier>> table;
    return table;
}

// An absent key reads as an empty text, so a notification without "restartLive" counts as false
// and one without a route matches no generated route.
std::string infoText(const std::map<std::string, std::string>& info, const std::string& key)
{
    const auto found = info.find(key);
    return found == info.end() ? std::string() : found->second;
}

} // namespace

FreedesktopLiveNotifier::FreedesktopLiveNotifier(LiveNotifierServices services, std::weak_ptr<SimulcastSession> session,
    std::function<void()> restartLive, std::function<void()> showLive)
    : m_services(std::move(services))
    , m_route(makeUUID())
    , m_session(std::move(session))
    , m_restartLive(std::move(restartLive))
    , m_showLive(std::move(showLive))
{
}

void FreedesktopLiveNotifier::authorizeAtLiveStart()
{
    // The handler captures the executor by reference and no notifier: it can serve any route in
    // the table, but the executor has to outlive it.
    MainExecutor& executor = m_services.executor;
    // The answer comes on the backend's thread; only the strings leave it.
    m_services.notifications.setResponseHandler([&executor](const DesktopNotificationResponse& response) {
        const std::string route = infoText(response.userInfo, "route");
        const std::string destination = infoText(response.userInfo, "destination");
        const bool restartLive = infoText(response.userInfo, "restartLive") == "true";
        executor.post([action = response.action, route, destination, restartLive] {
            handle(action, route, destination, restartLive);
        });
    });
    // Needs an object owned by a shared_ptr; on any other, shared_from_this() throws
    // std::bad_weak_ptr.
    routes()[m_route] = shared_from_this();
    std::weak_ptr<FreedesktopLiveNotifier> weak = weak_from_this();
    m_services.notifications.authorize([weak, &executor](bool granted) {
        executor.post([weak, granted] {
            const auto self = weak.lock();
            if (!self)
                return;
            // Until this answer arrives the flag is false, so show() does not hold alerts back
            // while the question is open.
            self->m_denied = !granted;
            self->m_services.defaults.setValue(deniedKey, self->m_denied);
            self->changed();
        });
    });
}

void FreedesktopLiveNotifier::post(const LiveWatchdogAlert& alert)
{
    std::weak_ptr<FreedesktopLiveNotifier> weak = weak_from_this();
    m_services.executor.post([weak, alert] {
        if (const auto self = weak.lock())
            self->show(alert);
    });
}

void FreedesktopLiveNotifier::show(const LiveWatchdogAlert& alert)
{
    if (m_denied || m_ended)
        return;
    const auto running = m_session.lock();
    // A stop alert is still sent after the broadcast has stopped.
    if (!(running && running->isRunning()) && !alert.restartsLive)
        return;
    DesktopNotification notification;
    // The route in front keeps the same alert id from two sessions apart, and lets one session's
    // repeated alert reuse its identifier.
    notification.identifier = m_route + ":" + alert.id;
    notification.title = title;
    notification.body = alert.message;
    // An alert for one destination, or one that can restart the broadcast, gets "Retry" and "Show
    // Live"; an alert with neither gets "Show Live" alone.
    const bool retries = alert.destinationID || alert.restartsLive;
    if (retries)
        notification.actions.push_back({"retry", "Retry"});
    notification.actions.push_back({"show", "Show Live"});
    // userInfo holds texts, so a missing destination travels as "" and the flag as "true" or
    // "false", the spelling the response handler compares with.
    notification.userInfo = {{"route", m_route}, {"destination", alert.destinationID.value_or("")},
        {"restartLive", alert.restartsLive ? "true" : "false"},
        {"category", retries ? retryCategory : showCategory}};
    m_services.notifications.post(std::move(notification));
}

void FreedesktopLiveNotifier::end(bool removingDelivered)
{
    std::weak_ptr<FreedesktopLiveNotifier> weak = weak_from_this();
    m_services.executor.post([weak, removingDelivered] {
        if (const auto self = weak.lock())
            self->finish(removingDelivered);
    });
}

void FreedesktopLiveNotifier::finish(bool removingDelivered)
{
    // Keeps this object alive while it takes itself out of the table.
    const auto self = shared_from_this();
    // handle() restarts the broadcast only when this flag is set, so a restart answer depends on
    // finish(false) having run first.
    m_terminal = !removingDelivered;
    if (removingDelivered) {
        m_ended = true;
        routes().erase(m_route);
        std::vector<std::string> mine;
        for (const auto& notification : m_services.notifications.delivered())
            if (infoText(notification.userInfo, "route") == m_route)
                mine.push_back(notification.identifier);
        if (!mine.empty())
            m_services.notifications.remove(mine);
    }
    changed();
}

void FreedesktopLiveNotifier::handle(const std::string& action, const std::string& route, const std::string& destination,
    bool restartLive)
{
    const auto found = routes().find(route);
    if (found == routes().end())
        return;
    // A copy of the pointer, because finish(true) below erases the entry that `found` points to.
    const auto notifier = found->second;
    if (action == "retry") {
        if (restartLive && notifier->m_terminal) {
            if (notifier->m_services.activate)
                notifier->m_services.activate();
            if (notifier->m_showLive)
                notifier->m_showLive();
            if (notifier->m_restartLive)
                notifier->m_restartLive();
            // Runs last, after the restart callback: it takes the route out of the table, so a
            // second "Retry" on the same notification finds nothing and cannot restart twice.
            notifier->finish(true);
            return;
        }
        if (const auto session = notifier->m_session.lock())
            (void)session->retry(destination);
        return;
    }
    if (action == "show" || action == DesktopNotifications::defaultAction) {
        if (notifier->m_services.activate)
            notifier->m_services.activate();
        if (notifier->m_showLive)
            notifier->m_showLive();
    }
}

bool FreedesktopLiveNotifier::isRegistered(const std::string& route)
{
    return routes().contains(route);
}

void FreedesktopLiveNotifier::changed()
{
    if (m_onChange)
        m_onChange();
}

} // namespace ostrel
