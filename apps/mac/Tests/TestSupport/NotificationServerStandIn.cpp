#include "NotificationServerStandIn.hpp"

#include "TestHome.hpp"
#include "Wait.hpp"

#include "Support/ChildProcess.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace ostrel::fakes {

namespace {

constexpr const char* introspection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

} // namespace

struct NotificationServerStandIn::State {
    std::unique_ptr<ChildProcess> daemon;
    std::string address;
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    GDBusConnection* connection = nullptr;
    GDBusNodeInfo* node = nullptr;
    guint registration = 0;
    std::thread thread;
    bool owned = false;

    mutable std::mutex mutex;
    std::uint32_t nextID = 1;
    std::vector<Shown> shown;
    std::vector<Shown> open;
    std::vector<std::uint32_t> closed;

    void emit(const char* signal, GVariant* parameters)
    {
        g_dbus_connection_emit_signal(connection, nullptr, "/org/freedesktop/Notifications",
            "org.freedesktop.Notifications", signal, parameters, nullptr);
        g_dbus_connection_flush_sync(connection, nullptr, nullptr);
    }

    static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        const std::string name = method;
        if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "stand-in", "tests", "1", "1.2"));
            return;
        }
        if (name == "GetCapabilities") {
            const gchar* capabilities[] = {"actions", "body", nullptr};
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
            return;
        }
        if (name == "CloseNotification") {
            guint32 id = 0;
            g_variant_get(parameters, "(u)", &id);
            bool known = false;
            {
                const std::lock_guard lock(state->mutex);
                state->closed.push_back(id);
                known = std::erase_if(state->open, [&](const Shown& shown) { return shown.id == id; }) > 0;
            }
            g_dbus_method_invocation_return_value(invocation, nullptr);
            if (known)
                state->emit("NotificationClosed", g_variant_new("(uu)", id, 3u));
            return;
        }
        const gchar* application = nullptr;
        Shown shown;
        const gchar* icon = nullptr;
        const gchar* summary = nullptr;
        const gchar* body = nullptr;
        GVariantIter* actions = nullptr;
        GVariantIter* hints = nullptr;
        gint32 timeout = 0;
        g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &application, &shown.replacesID, &icon, &summary, &body,
            &actions, &hints, &timeout);
        shown.summary = summary;
        shown.body = body;
        const gchar* action = nullptr;
        while (g_variant_iter_next(actions, "&s", &action))
            shown.actions.emplace_back(action);
        g_variant_iter_free(actions);
        g_variant_iter_free(hints);
        {
            const std::lock_guard lock(state->mutex);
            const auto replaced = std::find_if(state->open.begin(), state->open.end(),
                [&](const Shown& open) { return shown.replacesID != 0 && open.id == shown.replacesID; });
            shown.id = replaced != state->open.end() ? replaced->id : state->nextID++;
            state->shown.push_back(shown);
            if (replaced != state->open.end())
                *replaced = shown;
            else
                state->open.push_back(shown);
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", shown.id));
    }
};

NotificationServerStandIn::NotificationServerStandIn(bool serving) : m_state(std::make_shared<State>())
{
    // No <servicedir>: a notification daemon installed on the machine is never started here.
    const auto config = testing::TestHome::path() / "notification-bus.conf";
    testing::writeText(config,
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
    const bool printed = testing::until(
        [this] { return m_state->daemon->standardOutput().find('\n') != std::string::npos; }, std::chrono::seconds(10));
    if (!printed)
        throw std::runtime_error("dbus-daemon did not start");
    const std::string output = m_state->daemon->standardOutput();
    m_state->address = output.substr(0, output.find('\n'));

    State* state = m_state.get();
    g_main_context_push_thread_default(state->context);
    GError* error = nullptr;
    state->connection = g_dbus_connection_new_for_address_sync(state->address.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!state->connection) {
        const std::string message = error ? error->message : "no connection";
        g_clear_error(&error);
        g_main_context_pop_thread_default(state->context);
        throw std::runtime_error(message);
    }
    g_dbus_connection_set_exit_on_close(state->connection, FALSE);
    if (serving) {
        state->node = g_dbus_node_info_new_for_xml(introspection, nullptr);
        static const GDBusInterfaceVTable vtable = {&State::onCall, nullptr, nullptr, {}};
        state->registration = g_dbus_connection_register_object(state->connection, "/org/freedesktop/Notifications",
            state->node->interfaces[0], &vtable, state, nullptr, nullptr);
        GVariant* reply = g_dbus_connection_call_sync(state->connection, "org.freedesktop.DBus",
            "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
            5000, nullptr, nullptr);
        state->owned = reply != nullptr;
        if (reply)
            g_variant_unref(reply);
    }
    g_main_context_pop_thread_default(state->context);
    state->thread = std::thread([state] {
        g_main_context_push_thread_default(state->context);
        g_main_loop_run(state->loop);
        g_main_context_pop_thread_default(state->context);
    });
}

NotificationServerStandIn::~NotificationServerStandIn()
{
    State* state = m_state.get();
    g_main_context_invoke(
        state->context,
        [](gpointer data) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        state->loop);
    state->thread.join();
    if (state->registration)
        g_dbus_connection_unregister_object(state->connection, state->registration);
    g_dbus_connection_close_sync(state->connection, nullptr, nullptr);
    g_object_unref(state->connection);
    if (state->node)
        g_dbus_node_info_unref(state->node);
    g_main_loop_unref(state->loop);
    g_main_context_unref(state->context);
    state->daemon->terminate();
    (void)state->daemon->waitFor(std::chrono::seconds(5));
}

std::string NotificationServerStandIn::busAddress() const
{
    return m_state->address;
}

std::vector<NotificationServerStandIn::Shown> NotificationServerStandIn::shown() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->shown;
}

std::vector<NotificationServerStandIn::Shown> NotificationServerStandIn::open() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->open;
}

std::vector<std::uint32_t> NotificationServerStandIn::closed() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->closed;
}

void NotificationServerStandIn::click(std::uint32_t id, const std::string& action)
{
    m_state->emit("ActionInvoked", g_variant_new("(us)", id, action.c_str()));
}

void NotificationServerStandIn::dismiss(std::uint32_t id)
{
    {
        const std::lock_guard lock(m_state->mutex);
        std::erase_if(m_state->open, [&](const Shown& shown) { return shown.id == id; });
    }
    m_state->emit("NotificationClosed", g_variant_new("(uu)", id, 2u));
}

} // namespace ostrel::fakes
