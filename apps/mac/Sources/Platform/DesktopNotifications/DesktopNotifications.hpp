// System notifications shown outside the studio's windows: post one with its action buttons,
// replace it by posting again under the same identifier, close those still open, and hear which
// action the presenter chose.
//
// The Linux backend (FreedesktopNotifications) talks to the desktop's notification server over
// org.freedesktop.Notifications on the session bus; tests use FakeDesktopNotifications. Every call
// returns at once and may come from any thread; answers arrive on a thread of the backend's own.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ostrel {

struct DesktopNotificationAction {
    std::string identifier;
    std::string title;
    bool operator==(const DesktopNotificationAction&) const = default;
};

struct DesktopNotification {
    // Chosen by the caller; posting again under an identifier still shown replaces that notification.
    std::string identifier;
    std::string title;
    std::string body;
    std::vector<DesktopNotificationAction> actions;
    // Handed back with the answer, never shown.
    std::map<std::string, std::string> userInfo;
    bool operator==(const DesktopNotification&) const = default;
};

struct DesktopNotificationResponse {
    // One of the notification's action identifiers, or `DesktopNotifications::defaultAction` when
    // the presenter clicked the notification itself.
    std::string action;
    std::string identifier;
    std::map<std::string, std::string> userInfo;
    bool operator==(const DesktopNotificationResponse&) const = default;
};

class DesktopNotifications {
public:
    static constexpr const char* defaultAction = "default";
    using ResponseHandler = std::function<void(const DesktopNotificationResponse&)>;

    virtual ~DesktopNotifications();

    // Calls `done` once, on any thread, with whether notifications can be shown at all: no session
    // bus or no notification server counts as refused.
    virtual void authorize(std::function<void(bool granted)> done) = 0;
    // Shows the notification; a failure to show it is not reported.
    virtual void post(DesktopNotification notification) = 0;
    // The notifications posted and not yet closed, by the presenter or by remove().
    [[nodiscard]] virtual std::vector<DesktopNotification> delivered() const = 0;
    // Closes the notifications with these identifiers; unknown ones are ignored.
    virtual void remove(const std::vector<std::string>& identifiers) = 0;
    // Replaces the one handler of answers; it is called on the backend's thread.
    virtual void setResponseHandler(ResponseHandler handler) = 0;

    // The process-wide backend on the session bus.
    static DesktopNotifications& standard();
};

} // namespace ostrel
