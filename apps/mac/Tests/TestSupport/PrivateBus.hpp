// A message bus of a test's own: a dbus-daemon with no service activation (nothing installed on
// the machine is started on it, and the session bus of the tests or of a desktop is never touched),
// one connection to it, and a thread that serves that connection's GLib context once `serve` has
// set up what the stand-in offers. Every wait is bounded; the destructor stops the thread, the
// connection and the daemon.
#pragma once

#include <functional>
#include <memory>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace ostrel::testing {

class PrivateBus {
public:
    // `name` names the daemon's configuration file in the test home.
    explicit PrivateBus(const std::string& name);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    [[nodiscard]] std::string address() const;
    [[nodiscard]] GDBusConnection* connection() const;
    // Runs `setup` with the bus's context as the thread's default, so the objects and signal
    // subscriptions it makes are served on the bus's thread, then starts that thread.
    void serve(const std::function<void()>& setup);
    // Asks the bus for `name`; true when this connection owns it now.
    [[nodiscard]] bool own(const char* name);

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace ostrel::testing
