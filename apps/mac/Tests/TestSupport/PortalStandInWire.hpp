// What the tests' stand-ins for the desktop portal share of its wire: the request and session
// paths made of the caller's bus name and its handle tokens, a string option of a request, and the
// Response signal that answers a request.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>

namespace ostrel::fakes::PortalStandInWire {

inline constexpr const char* desktopPath = "/org/freedesktop/portal/desktop";

// ":1.42" reads "1_42" in the portal's request and session paths.
inline std::string senderElement(const gchar* sender)
{
    std::string element = sender;
    if (!element.empty() && element.front() == ':')
        element.erase(0, 1);
    for (char& c : element)
        if (c == '.')
            c = '_';
    return element;
}

inline std::string option(GVariant* options, const char* key)
{
    const gchar* value = nullptr;
    return g_variant_lookup(options, key, "&s", &value) ? value : "";
}

// The path of a request (kind "request") or session (kind "session") named by `token`.
inline std::string path(const char* kind, const gchar* sender, const std::string& token)
{
    return std::string(desktopPath) + "/" + kind + "/" + senderElement(sender) + "/" + token;
}

// `results` is consumed.
inline void respond(GDBusConnection* connection, const gchar* sender, const std::string& request, std::uint32_t code,
    GVariant* results)
{
    g_dbus_connection_emit_signal(connection, sender, request.c_str(), "org.freedesktop.portal.Request", "Response",
        g_variant_new("(u@a{sv})", code, results), nullptr);
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
}

} // namespace ostrel::fakes::PortalStandInWire
