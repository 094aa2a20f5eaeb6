// Notifications kept in memory for tests: what was posted and closed, a server that refuses, and
// answers the test gives as the presenter would.
#pragma once

#include "Platform/DesktopNotifications/DesktopNotifications.hpp"

#include <mutex>

namespace ostrel {

class FakeDesktopNotifications final : public DesktopNotifications {
public:
    void authorize(std::function<void(bool granted)> done) override;
    void post(DesktopNotification notification) override;
    [[nodiscard]] std::vector<DesktopNotification> delivered() const override;
    void remove(const std::vector<std::string>& identifiers) override;
    void setResponseHandler(ResponseHandler handler) override;

    // authorize() answers false, as without a notification server.
    void setRefusing(bool refusing);
    // Every post in order, replaced ones included.
    [[nodiscard]] std::vector<DesktopNotification> posted() const;
    [[nodiscard]] int authorizations() const;
    // Answers as the presenter clicking `action` on the open notification `identifier`; false
    // when it is not open.
    bool respond(const std::string& identifier, const std::string& action);

private:
    mutable std::mutex m_mutex;
    bool m_refusing = false;
    int m_authorizations = 0;
    std::vector<DesktopNotification> m_posted;
    std::vector<DesktopNotification> m_open;
    ResponseHandler m_handler;
};

} // namespace ostrel
