#include "Platform/Portal/PortalConnection.hpp"

#include "Platform/Portal/PortalCloses.hpp"

#include <gio/gio.h>

namespace ostrel {

namespace {

// What a Response signal's code means, or its absence (`arrived` false).
PortalResponse::Outcome outcome(bool arrived, std::uint32_t code)
{
    constexpr std::uint32_t success = 0;
    constexpr std::uint32_t dismissed = 1;
    if (!arrived || code == dismissed)
        return PortalResponse::Outcome::cancelled;
    return code == success ? PortalResponse::Outcome::answered : PortalResponse::Outcome::declined;
}

} // namespace

PortalVariant::~PortalVariant()
{
    if (m_value)
        g_variant_unref(m_value);
}

PortalVariant& PortalVariant::operator=(PortalVariant&& other) noexcept
{
    if (this != &other) {
        if (m_value)
            g_variant_unref(m_value);
        m_value = std::exchange(other.m_value, nullptr);
    }
    return *this;
}

std::unique_ptr<PortalConnection> PortalConnection::open(const std::optional<std::string>& busAddress,
    GCancellable* cancellable, std::chrono::milliseconds callTimeout)
{
    std::string address;
    if (busAddress) {
        address = *busAddress;
    } else {
        gchar* found = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!found)
            return nullptr;
        address = found;
        g_free(found);
    }
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(address.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable, nullptr);
    if (!connection)
        return nullptr;
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    const int timeoutMs = static_cast<int>(callTimeout.count());
    const bool answered = registerHost(connection, cancellable, timeoutMs);
    if (cancellable)
        g_object_ref(cancellable);
    return std::unique_ptr<PortalConnection>(
        new PortalConnection(connection, cancellable, busAddress.value_or(std::string()), timeoutMs, !answered));
}

PortalConnection::~PortalConnection()
{
    // A Close still unanswered keeps the connection open: its answer says the request has ended.
    if (!PortalCloses::adopt(m_connection))
        g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
    g_object_unref(m_connection);
    if (m_cancellable)
        g_object_unref(m_cancellable);
}

// A program outside a sandbox is known to the portal by nothing but its connection; where the
// portal offers the host registry, the connection names the studio's desktop entry before any other
// call, so the desktop keys its grants and shortcut bindings to the studio. An older portal answers
// that it has no such method, and the connection goes on unnamed.
bool PortalConnection::registerHost(GDBusConnection* connection, GCancellable* cancellable, int timeoutMs)
{
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    GError* error = nullptr;
    const PortalVariant reply(g_dbus_connection_call_sync(connection, busName, objectPath,
        "org.freedesktop.host.portal.Registry", "Register", g_variant_new("(sa{sv})", desktopEntry, &options), nullptr,
        G_DBUS_CALL_FLAGS_NONE, timeoutMs, cancellable, &error));
    const bool unanswered = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    if (error)
        g_error_free(error);
    return !unanswered;
}

std::string PortalConnection::nextToken()
{
    return "ostrel" + std::to_string(++m_tokens);
}

std::string PortalConnection::requestPath(const std::string& token) const
{
    std::string sender = g_dbus_connection_get_unique_name(m_connection);
    if (!sender.empty() && sender.front() == ':')
        sender.erase(0, 1);
    for (char& c : sender)
        if (c == '.')
            c = '_';
    return std::string(objectPath) + "/request/" + sender + "/" + token;
}

std::optional<std::uint32_t> PortalConnection::property(const char* interface, const char* name, bool* unanswered)
{
    GError* error = nullptr;
    const PortalVariant reply(g_dbus_connection_call_sync(m_connection, busName, objectPath,
        "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, m_callTimeoutMs, m_cancellable, &error));
    if (!reply.get()) {
        if (unanswered)
            *unanswered = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
        g_error_free(error);
        return std::nullopt;
    }
    GVariant* boxed = nullptr;
    g_variant_get(reply.get(), "(v)", &boxed);
    const PortalVariant inner(boxed);
    return g_variant_is_of_type(boxed, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(boxed) : 0;
}

PortalResponse PortalConnection::request(GMainContext* context, const char* interface, const char* method,
    const std::string& token, GVariant* parameters, const std::function<bool()>& giveUp,
    std::chrono::steady_clock::duration limit)
{
    struct Answer {
        bool arrived = false;
        std::uint32_t code = 2;
        GVariant* results = nullptr;
    } answer;
    const std::string path = requestPath(token);
    const guint subscription = g_dbus_connection_signal_subscribe(m_connection, busName,
        "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* signal, gpointer data) {
            auto* answer = static_cast<Answer*>(data);
            g_variant_get(signal, "(u@a{sv})", &answer->code, &answer->results);
            answer->arrived = true;
        },
        &answer, nullptr);
    // Subscribed before the call: the bus handles our match rule before the call it answers.
    GError* error = nullptr;
    const PortalVariant reply(g_dbus_connection_call_sync(m_connection, busName, objectPath, interface, method,
        parameters, G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, m_callTimeoutMs, m_cancellable, &error));
    if (!reply.get()) {
        // Given up on while the call was on its way, or not replied to in time: the desktop may
        // have made the request all the same, at the path its token names, and its dialog goes
        // with it.
        const bool abandoned = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        const bool unanswered = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
        g_error_free(error);
        g_dbus_connection_signal_unsubscribe(m_connection, subscription);
        if (abandoned || unanswered)
            closeRequest(path);
        PortalResponse response;
        if (unanswered)
            response.outcome = PortalResponse::Outcome::unanswered;
        return response;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!answer.arrived && !giveUp() && std::chrono::steady_clock::now() < deadline)
        g_main_context_iteration(context, TRUE);
    g_dbus_connection_signal_unsubscribe(m_connection, subscription);
    if (!answer.arrived) {
        const gchar* handle = nullptr;
        g_variant_get(reply.get(), "(&o)", &handle);
        closeRequest(handle);
    }
    PortalResponse response;
    response.results = PortalVariant(answer.results);
    response.outcome = outcome(answer.arrived, answer.code);
    return response;
}

PortalSession PortalConnection::createSession(GMainContext* context, const char* interface,
    const std::function<bool()>& giveUp, std::chrono::steady_clock::duration limit)
{
    const std::string token = nextToken();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(nextToken().c_str()));
    const PortalResponse created
        = request(context, interface, "CreateSession", token, g_variant_new("(a{sv})", &options), giveUp, limit);
    PortalSession session {created.outcome, {}};
    const gchar* handle = nullptr;
    if (created.outcome == PortalResponse::Outcome::answered) {
        if (g_variant_lookup(created.results.get(), "session_handle", "&s", &handle))
            session.handle = handle;
        else
            session.outcome = PortalResponse::Outcome::declined;
    }
    return session;
}

// A request the desktop has not answered may have its dialog open.
void PortalConnection::closeRequest(const std::string& handle)
{
    sendClose(handle, "org.freedesktop.portal.Request", PortalCloses::Answer::afterAnyDialog);
}

void PortalConnection::closeSession(const std::string& handle, PortalCloses::Answer answer)
{
    sendClose(handle, "org.freedesktop.portal.Session", answer);
}

// Nothing here waits for the answer: a desktop busy with its dialog answers a Close only once the
// dialog is done. The message is written out before this returns, so a connection closed next
// still delivers it.
void PortalConnection::sendClose(const std::string& handle, const char* interface, PortalCloses::Answer answer)
{
    PortalCloses::send(m_connection, m_bus, handle, interface, answer);
}

void PortalConnection::quitLoop(GMainContext* context, GMainLoop* loop)
{
    g_main_context_invoke(context,
        [](gpointer data) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        loop);
}

} // namespace ostrel
