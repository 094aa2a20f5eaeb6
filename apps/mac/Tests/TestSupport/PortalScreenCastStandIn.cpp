/*
 * Plays the portal's side of the screen cast handshake over GDBus. CreateSession, SelectSources
 * and Start each register a request object, reply with its path and then, unless a dialog is left
 * open, send the outcome as that request's response. SelectSources notes which sessions offered
 * the shared token, and Start reads that note to choose between the shared node and the dialog.
 * The handlers run on the bus's thread while the test shares tokens and reads records from its
 * own, so those go through one mutex.
 */
#include "PortalScreenCastStandIn.hpp"

#include "PortalStandInWire.hpp"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>

namespace ostrel::fakes {

namespace {

// The order of the interfaces matters, as registerObject picks them by index: 0 the screen cast, 1
// a request, 2 a session, 3 the registry. GDBus checks incoming arguments against these
// signatures, so the handlers read them without checking types again.
constexpr const char* screenCastIntrospection = R"xml(<node>
  <interface name="org.freedesktop.portal.ScreenCast">
    <method name="CreateSession">
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="SelectSources">
      <arg type="o" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="Start">
      <arg type="o" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/>
    </method>
    <method name="OpenPipeWireRemote">
      <arg type="o" direction="in"/><arg type="a{sv}" direction="in"/><arg type="h" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
    <property name="AvailableSourceTypes" type="u" access="read"/>
    <property name="AvailableCursorModes" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
  </interface>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
  </interface>
  <interface name="org.freedesktop.host.portal.Registry">
    <method name="Register">
      <arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
    </method>
  </interface>
</node>)xml";

constexpr std::uint32_t cancelledCode = 1;

} // namespace

// The GDBus callbacks get a plain pointer to this as their user data, so it has to outlive the
// registrations made with it. `dialog` and `lateClose` are set before serving starts and not
// changed after, which is why they are read without the mutex.
struct PortalScreenCastStandIn::State {
    testing::PrivateBus bus {"screencast-portal-bus"};
    // Initialised from `bus`, so it has to stay declared after it.
    GDBusConnection* connection = bus.connection();
    GDBusNodeInfo* node = nullptr;
    Dialog dialog = Dialog::cancelled;
    std::vector<guint> registrations;

    // At zero the deadline is already reached when the first Close waits for it, so Closes are
    // answered at once.
    std::chrono::milliseconds lateClose {};
    // When the dialog is done and the Closes are answered, from the first Close on.
    std::optional<std::chrono::steady_clock::time_point> doneAt;
    std::string sharedToken;
    std::uint32_t sharedNode = 0;
    UniqueFd sharedRemote;
    std::set<std::string> restoring; // sessions whose SelectSources offered the shared token
    mutable std::mutex mutex;
    std::condition_variable ended;
    bool ending = false;
    int dialogs = 0;
    std::vector<std::string> tokens;
    std::vector<std::string> closedRequests;
    std::vector<std::string> closedSessions;
    std::vector<std::string> registered;
    // Grows together with `tokens` under one lock: entry i is the caller that offered token i.
    std::vector<std::string> callers;

    // Takes the mutex itself, and only to note the id for the destructor, so it must not be called
    // with the mutex held.
    void registerObject(const std::string& path, int interface, const GDBusInterfaceVTable* table)
    {
        const guint id = g_dbus_connection_register_object(connection, path.c_str(), node->interfaces[interface], table,
            this, nullptr, nullptr);
        const std::lock_guard lock(mutex);
        registrations.push_back(id);
    }

    // Notes the close, then answers it once the dialog is done, late when the test says so (the
    // bus's thread serves nothing meanwhile).
    void close(std::vector<std::string>& closed, const gchar* path, GDBusMethodInvocation* invocation)
    {
        std::unique_lock lock(mutex);
        closed.emplace_back(path);
        if (!doneAt)
            doneAt = std::chrono::steady_clock::now() + lateClose;
        // With a lateClose of 300 ms, a first Close at 0 ms sets the deadline to 300 and waits for
        // it; one handled after that finds the deadline past and is answered straight away.
        // Waiting gives up the mutex, so the test can read the closed paths meanwhile and the
        // destructor can set `ending`.
        ended.wait_until(lock, *doneAt, [this] { return ending; });
        lock.unlock();
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    static void onRequestClose(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*, GVariant*,
        GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        state->close(state->closedRequests, path, invocation);
    }

    static void onSessionClose(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*, GVariant*,
        GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        state->close(state->closedSessions, path, invocation);
    }

    static void onRegister(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*,
        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        const gchar* entry = nullptr;
        g_variant_get_child(parameters, 0, "&s", &entry);
        {
            const std::lock_guard lock(state->mutex);
            state->registered.push_back(std::string(entry) + " " + sender);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    static void onCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* state = static_cast<State*>(data);
        const std::string name = method;
        // Answered in the method reply itself, with no request object, so it leaves before the
        // options are searched for a handle token.
        if (name == "OpenPipeWireRemote") {
            state->openRemote(invocation);
            return;
        }
        // The position of the options follows the signatures above: first for CreateSession, third
        // for Start after the session and a string, second for SelectSources after the session.
        GVariant* options
            = g_variant_get_child_value(parameters, name == "CreateSession" ? 0 : name == "Start" ? 2 : 1);
        const std::string request = PortalStandInWire::path("request", sender, PortalStandInWire::option(options, "handle_token"));
        static const GDBusInterfaceVTable requestTable = {&State::onRequestClose, nullptr, nullptr, {}};
        // Registered before the reply goes out, so a client that closes the request as soon as it
        // knows the path finds an object there.
        state->registerObject(request, 1, &requestTable);
        if (name == "CreateSession") {
            const std::string session
                = PortalStandInWire::path("session", sender, PortalStandInWire::option(options, "session_handle_token"));
            g_variant_unref(options);
            static const GDBusInterfaceVTable sessionTable = {&State::onSessionClose, nullptr, nullptr, {}};
            state->registerObject(session, 2, &sessionTable);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
            GVariantBuilder results;
            g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&results, "{sv}", "session_handle", g_variant_new_string(session.c_str()));
            PortalStandInWire::respond(state->connection, sender, request, 0, g_variant_builder_end(&results));
            return;
        }
        if (name == "SelectSources") {
            {
                const std::lock_guard lock(state->mutex);
                const std::string token = PortalStandInWire::option(options, "restore_token");
                state->tokens.push_back(token);
                state->callers.emplace_back(sender);
                // Start carries no restore token, so the match is remembered here by session path.
                // The test for an empty token keeps a client that offers none from matching while
                // nothing is shared.
                if (!token.empty() && token == state->sharedToken)
                    state->restoring.insert(session(parameters));
            }
            g_variant_unref(options);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
            GVariantBuilder results;
            g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
            PortalStandInWire::respond(state->connection, sender, request, 0, g_variant_builder_end(&results));
            return;
        }
        g_variant_unref(options);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
        // `restores` and `sharedStream` each lock the mutex, which is not recursive, so neither
        // may be called with it held.
        if (state->restores(session(parameters))) {
            PortalStandInWire::respond(state->connection, sender, request, 0, state->sharedStream());
            return;
        }
        // Start of a token not known here: the dialog shows.
        {
            const std::lock_guard lock(state->mutex);
            // Counted before any response is sent, so a client that has seen the cancellation can
            // rely on dialogs() including it.
            ++state->dialogs;
        }
        // With Dialog::leftOpen nothing is sent here: the request object stays registered and the
        // client has to end the wait with its own Close.
        if (state->dialog == Dialog::cancelled) {
            GVariantBuilder results;
            g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
            PortalStandInWire::respond(state->connection, sender, request, cancelledCode, g_variant_builder_end(&results));
        }
    }

    // The "&o" format borrows the string from `parameters`; returning a std::string copies it, so
    // the result may outlive the call.
    static std::string session(GVariant* parameters)
    {
        const gchar* handle = nullptr;
        g_variant_get_child(parameters, 0, "&o", &handle);
        return handle;
    }

    bool restores(const std::string& session)
    {
        const std::lock_guard lock(mutex);
        return restoring.contains(session);
    }

    // Start's results for the shared node: one monitor of the session's size, and the token.
    GVariant* sharedStream()
    {
        const std::lock_guard lock(mutex);
        GVariantBuilder properties;
        g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&properties, "{sv}", "size", g_variant_new("(ii)", 1920, 1080));
        g_variant_builder_add(&properties, "{sv}", "position", g_variant_new("(ii)", 0, 0));
        GVariantBuilder streams;
        g_variant_builder_init(&streams, G_VARIANT_TYPE("a(ua{sv})"));
        // A builder passed for `a{sv}` is ended by this call, so `properties` needs no
        // g_variant_builder_end. For node 42 the entry reads (42, {size: (1920, 1080), position:
        // (0, 0)}).
        g_variant_builder_add(&streams, "(ua{sv})", sharedNode, &properties);
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&results, "{sv}", "streams", g_variant_builder_end(&streams));
        g_variant_builder_add(&results, "{sv}", "restore_token", g_variant_new_string(sharedToken.c_str()));
        return g_variant_builder_end(&results);
    }

    void openRemote(GDBusMethodInvocation* invocation)
    {
        int remote = -1;
        {
            const std::lock_guard lock(mutex);
            // Hands out a duplicate and keeps the original, so the remote can be opened more than
            // once. Nothing shared and a failed dup both give -1 and end in the same D-Bus error.
            remote = sharedRemote.isOpen() ? ::dup(sharedRemote.get()) : -1;
        }
        if (remote < 0) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "nothing shared");
            return;
        }
        GUnixFDList* descriptors = g_unix_fd_list_new_from_array(&remote, 1);
        // The "h" value is an index into the descriptor list, not a descriptor: 0 names its single
        // entry. The list took over `remote` when it was made, so there is no close here.
        g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", 0), descriptors);
        g_object_unref(descriptors);
    }

    static GVariant* onProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
        GError**, gpointer)
    {
        const std::string name = property;
        if (name == "version")
            return g_variant_new_uint32(4);
        // Monitors only; the cursor hidden or embedded.
        return g_variant_new_uint32(name == "AvailableSourceTypes" ? 1 : 3);
    }
};

PortalScreenCastStandIn::PortalScreenCastStandIn(Dialog dialog, std::chrono::milliseconds lateClose)
    : m_state(std::make_shared<State>())
{
    State* state = m_state.get();
    state->dialog = dialog;
    state->lateClose = lateClose;
    // GDBus dispatches an object's calls on the main context that was the thread default when it
    // was registered, so registering belongs inside this callback. The name is taken last, so a
    // client that sees it appear finds the objects in place.
    state->bus.serve([state] {
        state->node = g_dbus_node_info_new_for_xml(screenCastIntrospection, nullptr);
        static const GDBusInterfaceVTable table = {&State::onCall, &State::onProperty, nullptr, {}};
        state->registerObject(PortalStandInWire::desktopPath, 0, &table);
        static const GDBusInterfaceVTable registry = {&State::onRegister, nullptr, nullptr, {}};
        state->registerObject(PortalStandInWire::desktopPath, 3, &registry);
        (void)state->bus.own("org.freedesktop.portal.Desktop");
    });
}

PortalScreenCastStandIn::~PortalScreenCastStandIn()
{
    State* state = m_state.get();
    std::unique_lock lock(state->mutex);
    // Wakes a Close still waiting for its deadline; without it the bus's thread would be held
    // until lateClose had passed.
    state->ending = true;
    state->ended.notify_all();
    // The lock is still held, so registerObject cannot add to the vector while it is walked.
    for (const guint registered : state->registrations)
        g_dbus_connection_unregister_object(state->connection, registered);
    g_dbus_node_info_unref(state->node);
}

std::string PortalScreenCastStandIn::busAddress() const
{
    return m_state->bus.address();
}

// Takes over `remote` and replaces whatever was shared before. The old token then no longer
// matches in later SelectSources calls, but a session already noted as restoring gets the new node
// when it starts.
void PortalScreenCastStandIn::share(const std::string& token, std::uint32_t node, UniqueFd remote)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->sharedToken = token;
    m_state->sharedNode = node;
    m_state->sharedRemote = std::move(remote);
}

int PortalScreenCastStandIn::dialogs() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->dialogs;
}

// Returns a copy made under the lock, as the bus's thread may append while the test looks at the
// result; a test waiting for a call has to ask again.
std::vector<std::string> PortalScreenCastStandIn::offeredTokens() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->tokens;
}

std::vector<std::string> PortalScreenCastStandIn::closedRequests() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->closedRequests;
}

std::vector<std::string> PortalScreenCastStandIn::closedSessions() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->closedSessions;
}

// Reads `registered`, the notes of Register calls; the state's own `registrations` holds GDBus
// object ids instead.
std::vector<std::string> PortalScreenCastStandIn::registrations() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->registered;
}

std::vector<std::string> PortalScreenCastStandIn::callers() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->callers;
}

} // namespace ostrel::fakes
