// A desktop notification server for tests: a private message bus of its own (a dbus-daemon with no
// service activation, so nothing else answers on it) and, unless told otherwise, a server that
// owns org.freedesktop.Notifications there, numbers what it is sent, records closes and sends
// ActionInvoked when the test clicks. Every wait is bounded; the destructor stops both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::fakes {

class NotificationServerStandIn {
public:
    struct Shown {
        std::uint32_t id = 0;
        std::uint32_t replacesID = 0;
        std::string summary;
        std::string body;
        // Identifier, title, identifier, title, ... as sent.
        std::vector<std::string> actions;
    };

    // `serving` false: the bus runs but nobody owns the notification name.
    explicit NotificationServerStandIn(bool serving = true);
    ~NotificationServerStandIn();
    NotificationServerStandIn(const NotificationServerStandIn&) = delete;
    NotificationServerStandIn& operator=(const NotificationServerStandIn&) = delete;

    [[nodiscard]] std::string busAddress() const;
    // Every Notify call in order.
    [[nodiscard]] std::vector<Shown> shown() const;
    // Notifications shown and not closed (a replaced one counts once, under its id).
    [[nodiscard]] std::vector<Shown> open() const;
    [[nodiscard]] std::vector<std::uint32_t> closed() const;
    // Sends ActionInvoked(id, action), as a click on that button.
    void click(std::uint32_t id, const std::string& action);
    // Closes it as the presenter would and sends NotificationClosed.
    void dismiss(std::uint32_t id);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace ostrel::fakes
