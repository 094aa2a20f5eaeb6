/*
 * Starts a dbus-daemon from a configuration written into the test home, connects to the address it
 * prints, and serves that connection's callbacks on a thread of their own. Construction leaves the
 * thread unstarted: serve first registers the callbacks against the private GLib context, then
 * starts the thread that runs its loop. The blocking calls made here do not depend on that loop,
 * so own works before or after serve. Destruction goes from the loop to the connection and then to
 * the daemon.
 */
#include "PrivateBus.hpp"

#include "TestHome.hpp"
#include "Wait.hpp"

#include "Support/ChildProcess.hpp"

#include <gio/gio.h>

#include <stdexcept>
#include <thread>

namespace ostrel::testing {

struct PrivateBus::State {
    std::unique_ptr<ChildProcess> daemon;
    std::string address;
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    GDBusConnection* connection = nullptr;
    std::thread thread;
};

PrivateBus::PrivateBus(const std::string& name) : m_state(std::make_unique<State>())
{
    // No <servicedir>: nothing installed on the machine is started on this bus.
    const auto config = TestHome::path() / (name + ".conf");
    writeText(config,
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
        "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
        "<auth>EXTERNAL</auth>"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    ProcessOptions options;
    options.program = "/usr/bin/dbus-daemon";
    options.arguments = {"--config-file=" + config.string(), "--nofork", "--print-address=1"};
    m_state->daemon = ChildProcess::launch(options);
    // The newline marks the address as complete; output taken before it arrives could hold only
    // part of it.
    const bool printed = until(
        [this] { return m_state->daemon->standardOutput().find('\n') != std::string::npos; }, std::chrono::seconds(10));
    if (!printed)
        throw std::runtime_error("dbus-daemon did not start");
    const std::string output = m_state->daemon->standardOutput();
    m_state->address = output.substr(0, output.find('\n'));

    GError* error = nullptr;
    // The message bus flag makes GLib say Hello to the daemon and receive a unique name, without
    // which the bus would not route messages for this connection.
    m_state->connection = g_dbus_connection_new_for_address_sync(m_state->address.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!m_state->connection) {
        const std::string message = error ? error->message : "no connection";
        g_clear_error(&error);
        throw std::runtime_error(message);
    }
    // With exit-on-close set, GLib would end the whole test process when the daemon goes away.
    g_dbus_connection_set_exit_on_close(m_state->connection, FALSE);
}

PrivateBus::~PrivateBus()
{
    State* state = m_state.get();
    // Only serve starts the thread, so a bus that was never served has no loop to stop.
    if (state->thread.joinable()) {
        // The quit is queued on the loop's own context and so is dispatched by the running loop. A
        // direct quit that came before the thread entered g_main_loop_run would be lost, and the
        // join would wait forever.
        g_main_context_invoke(
            state->context,
            [](gpointer data) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(data));
                return G_SOURCE_REMOVE;
            },
            state->loop);
        state->thread.join();
    }
    if (state->connection) {
        g_dbus_connection_close_sync(state->connection, nullptr, nullptr);
        g_object_unref(state->connection);
    }
    g_main_loop_unref(state->loop);
    g_main_context_unref(state->context);
    state->daemon->terminate();
    (void)state->daemon->waitFor(std::chrono::seconds(5));
}

std::string PrivateBus::address() const
{
    return m_state->address;
}

GDBusConnection* PrivateBus::connection() const
{
    return m_state->connection;
}

void PrivateBus::serve(const std::function<void()>& setup)
{
    State* state = m_state.get();
    g_main_context_push_thread_default(state->context);
    setup();
    g_main_context_pop_thread_default(state->context);
    state->thread = std::thread([state] {
        // The context is made the default on this thread too, so asynchronous GIO work begun
        // inside a callback completes on this same loop.
        g_main_context_push_thread_default(state->context);
        g_main_loop_run(state->loop);
        g_main_context_pop_thread_default(state->context);
    });
}

bool PrivateBus::own(const char* name)
{
    // Flag 4 is D-Bus's "do not queue": when another connection holds the name, the bus refuses at
    // once instead of placing this one in line for it. The call waits at most 5000 ms, and a
    // failed call counts as not owning.
    GVariant* reply = g_dbus_connection_call_sync(m_state->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", name, 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!reply)
        return false;
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
    return answer == 1 || answer == 4; // primary owner, or already the owner
}

} // namespace ostrel::testing
