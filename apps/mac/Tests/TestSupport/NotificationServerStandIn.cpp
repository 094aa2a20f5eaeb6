/*
 * Answers the desktop notification interface on a private bus, so a client under test talks to it
 * over real D-Bus. Calls arrive in State::onCall, which records them under the mutex and replies;
 * the test reads copies of the lists through the accessors. In the other direction click() and
 * dismiss() send the signals a user's action would cause. Signals go out after the mutex is
 * released, because sending one blocks until it is flushed.
 */
#include "NotificationServerStandIn.hpp"

#include "PrivateBus.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <mutex>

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
    // Must stay ahead of `connection`, which is taken from it, as members are initialised in order
    // of declaration.
    testing::PrivateBus bus {"notification-bus"};
    GDBusConnection* connection = bus.connection();
    GDBusNodeInfo* node = nullptr;
    guint registration = 0;

    mutable std::mutex mutex;
    std::uint32_t nextID = 1;
    // Holds an entry for each Notify, replacements included, while `open` holds only the latest
    // content of those still up.
    std::vector<Shown> shown;
    std::vector<Shown> open;
    // IDs that clients asked to close, known or not; dismiss() adds nothing here.
    std::vector<std::uint32_t> closed;

    void emit(const char* signal, GVariant* parameters)
    {
        // The null destination broadcasts the signal to whoever subscribed on this bus.
        g_dbus_connection_emit_signal(connection, nullptr, "/org/freedesktop/Notifications",
            "org.freedesktop.Notifications", signal, parameters, nullptr);
        g_dbus_connection_flush_sync(connection, nullptr, nullptr);
    }

    // GDBus checks calls against the introspection data before they get here, so what falls past
    // the three name tests is a Notify with the declared argument types.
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
                // An ID that is not open removes nothing, and then the call gets its reply but no
                // signal follows.
                known = std::erase_if(state->open, [&](const Shown& shown) { return shown.id == id; }) > 0;
            }
            g_dbus_method_invocation_return_value(invocation, nullptr);
            // In the notification specification reason 3 is a close by CloseNotification and 2,
            // used in dismiss(), one by the user.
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
        // "&s" borrows text owned by `parameters`, so what is kept is copied into strings below.
        // The two array arguments come back as iterators that must be freed.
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
            // The first two notifications get 1 and 2. One that replaces 1 gets 1 again and leaves
            // nextID at 3; one that replaces an ID no longer open gets a new ID.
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
    State* state = m_state.get();
    state->bus.serve([state, serving] {
        if (!serving)
            return;
        state->node = g_dbus_node_info_new_for_xml(introspection, nullptr);
        static const GDBusInterfaceVTable vtable = {&State::onCall, nullptr, nullptr, {}};
        // The object is registered before the name is taken, so a client that sees the name finds
        // the object behind it.
        state->registration = g_dbus_connection_register_object(state->connection, "/org/freedesktop/Notifications",
            state->node->interfaces[0], &vtable, state, nullptr, nullptr);
        (void)state->bus.own("org.freedesktop.Notifications");
    });
}

NotificationServerStandIn::~NotificationServerStandIn()
{
    State* state = m_state.get();
    // Unregistered while State is still alive, as onCall holds a raw pointer to it. Both fields
    // stay zero or null when not serving.
    if (state->registration)
        g_dbus_connection_unregister_object(state->connection, state->registration);
    if (state->node)
        g_dbus_node_info_unref(state->node);
}

std::string NotificationServerStandIn::busAddress() const
{
    return m_state->bus.address();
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

// Sends the signal whether or not `id` is open, and leaves the notification open.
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
    // Sent even when the ID was not open, unlike the signal after CloseNotification.
    m_state->emit("NotificationClosed", g_variant_new("(uu)", id, 2u));
}

} // namespace ostrel::fakes
