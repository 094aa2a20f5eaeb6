// Notifications through the desktop's notification server (org.freedesktop.Notifications on the
// session bus, over GDBus).
//
// The bus connection and every call live on a thread of this object's own with its own GLib main
// context, so nothing here depends on who iterates the default context (Qt's loop does in the
// application, nothing does in the core tests). The server numbers notifications itself; the
// caller's identifiers map to those numbers here, which is what makes a repeat replace the one
// shown (`replaces_id`), lets remove() close by identifier and turns ActionInvoked back into an
// identifier. A notification the server has closed is forgotten when it says so.
#pragma once

#include "Platform/DesktopNotifications/DesktopNotifications.hpp"

#include <memory>
#include <optional>

namespace ostrel {

class FreedesktopNotifications final : public DesktopNotifications {
public:
    // `busAddress` none: the session bus of the environment.
    explicit FreedesktopNotifications(std::optional<std::string> busAddress = std::nullopt);
    ~FreedesktopNotifications() override;
    FreedesktopNotifications(const FreedesktopNotifications&) = delete;
    FreedesktopNotifications& operator=(const FreedesktopNotifications&) = delete;

    void authorize(std::function<void(bool granted)> done) override;
    void post(DesktopNotification notification) override;
    [[nodiscard]] std::vector<DesktopNotification> delivered() const override;
    void remove(const std::vector<std::string>& identifiers) override;
    void setResponseHandler(ResponseHandler handler) override;

    struct Worker;

private:
    std::shared_ptr<Worker> m_worker;
};

} // namespace ostrel
