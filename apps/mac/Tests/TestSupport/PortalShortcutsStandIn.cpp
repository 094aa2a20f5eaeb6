/*
 * Answers the global shortcuts portal's calls on a private bus and lets the test act as the user
 * who presses or reassigns keys. CreateSession registers a session object and remembers its
 * caller; BindShortcuts records what was asked and answers with the triggers in force. Signals the
 * test sends later go to that caller for the session bound last, so they need a binding first.
 * Calls are handled on the bus's thread, which the test can also block to imitate a portal that
 * hangs. The settings and records both threads use are guarded by one mutex.
 */
#include "PortalShortcutsStandIn.hpp"

#include "PortalStandInWire.hpp"

#include <gio/gio.h>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace ostrel::fakes {

namespace {

using PortalStandInWire::desktopPath;
using PortalStandInWire::option;

// Handlers refer to these interfaces by position, 0 for the shortcuts and 1 for a session, so a
// new one belongs at the end. No request interface is declared: a request is only a path named in
// the reply and its response, with no object behind it.
constexpr const char* introspection = R"xml(<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/>
    </signal>
    <signal name="ShortcutsChanged">
      <arg type="o"/><arg type="a(sa{sv})"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
  </interface>
</node>)xml";

} // namespace

// Passed to the GDBus callbacks as a plain pointer, so it has to live until the objects are
// unregistered. `connection` is initialised from `bus` and has to stay declared after it.
struct PortalShortcutsStandIn::State {
    testing::PrivateBus bus {"portal-bus"};
    GDBusConnection* connection = bus.connection();
    GDBusNodeInfo* node = nullptr;
    guint registration = 0;
    std::vector<guint> sessionRegistrations;

    mutable std::mutex mutex;
    bool declining = false;
    // Trigger descriptions by shortcut id that win over the preferred trigger a client sends.
    std::map<std::string, std::string> chosen;
    std::vector<Binding> bindings;
    std::vector<std::string> closed;
    // The bus name of the latest CreateSession caller, to which signals are addressed.
    std::string client;
    // The context the portal is served on, and whether its thread is held.
    GMainContext* served = nullptr;
    // Guarded by `mutex` and waited on through `released`; while true, the callback queued by
    // hang() keeps the serving thread.
    bool hanging = false;
    std::condition_variable released;

    void respond(const gchar* sender, const std::string& request, std::uint32_t code, GVariant* results)
    {
        PortalStandInWire::respond(connection, sender, request, code, results);
    }

    // Needs no look at the method name, since Close is the one method the session interface
    // declares.
    static void onSessionCall(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*,
        GVariant*, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        {
            const std::lock_guard lock(state->mutex);
            state->closed.emplace_back(path);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    static void onCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        const std::string name = method;
        if (name == "CreateSession") {
            GVariant* options = g_variant_get_child_value(parameters, 0);
            const std::string request = PortalStandInWire::path("request", sender, option(options, "handle_token"));
            const std::string session
                = PortalStandInWire::path("session", sender, option(options, "session_handle_token"));
            g_variant_unref(options);
            static const GDBusInterfaceVTable sessionTable = {&State::onSessionCall, nullptr, nullptr, {}};
            // Registered before the reply and the response name the session, so a Close sent on
            // receiving either finds the object.
            const guint registered = g_dbus_connection_register_object(state->connection, session.c_str(),
                state->node->interfaces[1], &sessionTable, state, nullptr, nullptr);
            {
                const std::lock_guard lock(state->mutex);
                state->sessionRegistrations.push_back(registered);
                state->client = sender;
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
            GVariantBuilder results;
            g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&results, "{sv}", "session_handle", g_variant_new_string(session.c_str()));
            state->respond(sender, request, 0, g_variant_builder_end(&results));
            return;
        }
        // BindShortcuts
        const gchar* session = nullptr;
        GVariantIter* shortcuts = nullptr;
        const gchar* parent = nullptr;
        GVariant* options = nullptr;
        // "&o" and "&s" borrow from `parameters`, while the iterator and the "@a{sv}" options are
        // the caller's to free, as happens below.
        g_variant_get(parameters, "(&oa(sa{sv})&s@a{sv})", &session, &shortcuts, &parent, &options);
        const std::string request = PortalStandInWire::path("request", sender, option(options, "handle_token"));
        g_variant_unref(options);
        Binding binding {session, {}, parent};
        std::map<std::string, std::string> chosen;
        {
            // Copied so that the mutex is not held while the answer is built.
            const std::lock_guard lock(state->mutex);
            chosen = state->chosen;
        }
        GVariantBuilder bound;
        g_variant_builder_init(&bound, G_VARIANT_TYPE("a(sa{sv})"));
        const gchar* id = nullptr;
        GVariant* info = nullptr;
        while (g_variant_iter_next(shortcuts, "(&s@a{sv})", &id, &info)) {
            binding.shortcuts.push_back({id, option(info, "description"), option(info, "preferred_trigger")});
            GVariantBuilder described;
            g_variant_builder_init(&described, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&described, "{sv}", "description",
                g_variant_new_string(binding.shortcuts.back().description.c_str()));
            // If the client prefers "CTRL+R" for "record" and the test chose "F9" for it, the
            // answer says "F9" while the recorded binding keeps "CTRL+R". Without a choice the
            // answer repeats the preferred trigger.
            const auto own = chosen.find(id);
            g_variant_builder_add(&described, "{sv}", "trigger_description",
                g_variant_new_string(
                    own != chosen.end() ? own->second.c_str() : binding.shortcuts.back().preferredTrigger.c_str()));
            g_variant_builder_add(&bound, "(sa{sv})", id, &described);
            g_variant_unref(info);
        }
        g_variant_iter_free(shortcuts);
        bool declining = false;
        {
            const std::lock_guard lock(state->mutex);
            declining = state->declining;
            // Recorded before the reply, and also when the bind is declined, so bindings() shows
            // the attempt by the time the client has its answer.
            state->bindings.push_back(binding);
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        // A declined bind gets code 1 and empty results; `bound` is never ended on this path, so
        // it is cleared to free what it gathered.
        if (declining)
            g_variant_builder_clear(&bound);
        else
            g_variant_builder_add(&results, "{sv}", "shortcuts", g_variant_builder_end(&bound));
        state->respond(sender, request, declining ? 1 : 0, g_variant_builder_end(&results));
    }

    // Sends the global-shortcuts signal `name` for the session of the last binding to its client;
    // nothing before the first binding.
    void emitToLastSession(const char* name, const std::function<GVariant*(const std::string& session)>& parameters)
    {
        std::string session;
        std::string to;
        {
            const std::lock_guard lock(mutex);
            if (bindings.empty())
                return;
            session = bindings.back().session;
            to = client;
        }
        // Sent after the mutex is released, and to one bus name rather than broadcast. emit_signal
        // takes over the floating variant `parameters` returns, and the early return above comes
        // before that variant is made.
        g_dbus_connection_emit_signal(connection, to.c_str(), desktopPath, "org.freedesktop.portal.GlobalShortcuts",
            name, parameters(session), nullptr);
        // Blocks until the signal has been written out, so the test's call does not return with it
        // still queued.
        g_dbus_connection_flush_sync(connection, nullptr, nullptr);
    }

    // `version` is the only property declared, so its name is not looked at.
    static GVariant* onProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
        gpointer)
    {
        return g_variant_new_uint32(1);
    }
};

PortalShortcutsStandIn::PortalShortcutsStandIn(bool offering) : m_state(std::make_shared<State>())
{
    State* state = m_state.get();
    state->bus.serve([state, offering] {
        // Keeps a reference to the context that dispatches the portal's calls, because hang()
        // needs it from another thread; the destructor gives it back.
        state->served = g_main_context_ref_thread_default();
        state->node = g_dbus_node_info_new_for_xml(introspection, nullptr);
        // Without an offer the portal's name is still owned but no shortcuts object exists, so a
        // client finds a desktop portal that lacks this interface. `registration` then stays 0 and
        // the destructor skips it.
        if (offering) {
            static const GDBusInterfaceVTable table = {&State::onCall, &State::onProperty, nullptr, {}};
            state->registration = g_dbus_connection_register_object(state->connection, desktopPath,
                state->node->interfaces[0], &table, state, nullptr, nullptr);
        }
        (void)state->bus.own("org.freedesktop.portal.Desktop");
    });
}

PortalShortcutsStandIn::~PortalShortcutsStandIn()
{
    // Comes first so that a thread still held by hang() is let go before its objects are taken
    // down.
    answerAgain();
    State* state = m_state.get();
    if (state->registration)
        g_dbus_connection_unregister_object(state->connection, state->registration);
    for (const guint registered : state->sessionRegistrations)
        g_dbus_connection_unregister_object(state->connection, registered);
    g_dbus_node_info_unref(state->node);
    if (state->served)
        g_main_context_unref(state->served);
}

std::string PortalShortcutsStandIn::busAddress() const
{
    return m_state->bus.address();
}

void PortalShortcutsStandIn::hang()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->hanging = true;
    }
    // The flag is set before the callback is queued, so the callback finds it true and waits on
    // the thread running `served`; calls queue up behind it. hang() itself does not wait for that
    // to happen. If answerAgain() gets in first, the callback sees false and returns at once.
    g_main_context_invoke(m_state->served,
        [](gpointer data) -> gboolean {
            auto* state = static_cast<State*>(data);
            std::unique_lock lock(state->mutex);
            state->released.wait(lock, [state] { return !state->hanging; });
            return G_SOURCE_REMOVE;
        },
        m_state.get());
}

void PortalShortcutsStandIn::answerAgain()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->hanging = false;
    }
    m_state->released.notify_all();
}

// Applies to binds handled from now on and stays in force, as nothing sets the flag back.
void PortalShortcutsStandIn::declineBinds()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->declining = true;
}

std::vector<PortalShortcutsStandIn::Binding> PortalShortcutsStandIn::bindings() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->bindings;
}

std::vector<std::string> PortalShortcutsStandIn::closed() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->closed;
}

// Sends the id as given, without checking that it was bound, with timestamp 0 and no options. Does
// nothing before the first bind.
void PortalShortcutsStandIn::press(const std::string& id)
{
    m_state->emitToLastSession("Activated", [&id](const std::string& session) {
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        return g_variant_new("(osta{sv})", session.c_str(), id.c_str(), std::uint64_t {0}, &options);
    });
}

// Affects only the answers to later binds and sends no signal; the map replaces the earlier one
// whole.
void PortalShortcutsStandIn::chooseTriggers(std::map<std::string, std::string> triggers)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->chosen = std::move(triggers);
}

// The reverse of chooseTriggers: the client is told at once, but `chosen` stays as it was, so a
// later bind does not answer with these triggers. The signal lists just the ids passed in, not the
// rest of the binding.
void PortalShortcutsStandIn::changeTriggers(const std::map<std::string, std::string>& triggers)
{
    m_state->emitToLastSession("ShortcutsChanged", [&triggers](const std::string& session) {
        GVariantBuilder shortcuts;
        g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
        for (const auto& [id, trigger] : triggers) {
            GVariantBuilder info;
            g_variant_builder_init(&info, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&info, "{sv}", "trigger_description", g_variant_new_string(trigger.c_str()));
            g_variant_builder_add(&shortcuts, "(sa{sv})", id.c_str(), &info);
        }
        return g_variant_new("(oa(sa{sv}))", session.c_str(), &shortcuts);
    });
}

} // namespace ostrel::fakes
