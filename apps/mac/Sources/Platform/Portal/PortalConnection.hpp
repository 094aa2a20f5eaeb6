// One connection to the desktop portal (org.freedesktop.portal.Desktop) on a session bus, and the
// portal's way of answering: a request method returns at once, and its answer comes later as a
// Response signal on a path made of our bus name and the request's handle token. `request`
// subscribes to that path before it calls and waits for the answer on the caller's GLib context,
// so it is used only on the thread that runs that context. Nothing throws: the callers say in
// their own words what a missing portal or a declined request means to them.
#pragma once

#include "Platform/Portal/PortalCloses.hpp"

#include <glib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GCancellable GCancellable;

namespace ostrel {

// A GVariant held by reference, released when it goes.
class PortalVariant {
public:
    PortalVariant() : m_value(nullptr) {}
    explicit PortalVariant(GVariant* value) : m_value(value) {}
    ~PortalVariant();
    PortalVariant(PortalVariant&& other) noexcept : m_value(std::exchange(other.m_value, nullptr)) {}
    PortalVariant& operator=(PortalVariant&& other) noexcept;
    PortalVariant(const PortalVariant&) = delete;
    PortalVariant& operator=(const PortalVariant&) = delete;
    [[nodiscard]] GVariant* get() const { return m_value; }

private:
    GVariant* m_value;
};

struct PortalResponse {
    // `cancelled`: the person dismissed the desktop's dialog (response 1), or no answer came before
    // the caller gave up; `declined`: the desktop itself refused (any other response);
    // `unanswered`: the desktop took the call but did not reply within the call time-out (busy
    // with a dialog it holds open, or hung).
    enum class Outcome { answered, unreachable, cancelled, declined, unanswered };
    Outcome outcome = Outcome::unreachable;
    // The answer's results (a{sv}) when answered.
    PortalVariant results;
};

struct PortalSession {
    PortalResponse::Outcome outcome = PortalResponse::Outcome::unreachable;
    // The session's object path when answered.
    std::string handle;
};

class PortalConnection {
public:
    static constexpr const char* busName = "org.freedesktop.portal.Desktop";
    static constexpr const char* objectPath = "/org/freedesktop/portal/desktop";
    // The studio's desktop entry (ostrel.desktop), as the host registry is told it.
    static constexpr const char* desktopEntry = "ostrel";

    // The bus at `busAddress`, none for this environment's session bus; none when it cannot be
    // reached. The connection is registered as the studio's desktop entry where the portal offers
    // the host registry. A `cancellable` cancelled from any thread ends every call of the
    // connection that waits for the portal (opening it too) at once, as if the portal were not
    // there; the closes below never wait. A call the desktop does
    // not reply to within `callTimeout` counts as unanswered.
    [[nodiscard]] static std::unique_ptr<PortalConnection> open(const std::optional<std::string>& busAddress,
        GCancellable* cancellable = nullptr, std::chrono::milliseconds callTimeout = defaultCallTimeout);
    ~PortalConnection();
    PortalConnection(const PortalConnection&) = delete;
    PortalConnection& operator=(const PortalConnection&) = delete;

    [[nodiscard]] GDBusConnection* get() const { return m_connection; }
    // Whether the portal let the registration of the connection go unanswered for the whole call
    // time-out: a desktop that does not answer, whose other calls would wait as long.
    [[nodiscard]] bool unanswered() const { return m_unanswered; }
    [[nodiscard]] int callTimeoutMs() const { return m_callTimeoutMs; }
    // A handle token not used before on this connection.
    [[nodiscard]] std::string nextToken();
    // An unsigned property of one of the portal's interfaces (0 when it is of another type); none
    // when the portal is not on the bus or does not offer that interface, or did not reply within
    // the call time-out (`unanswered` then says so).
    [[nodiscard]] std::optional<std::uint32_t> property(const char* interface, const char* name,
        bool* unanswered = nullptr);
    // Calls `method` of `interface`, whose options carry the handle token `token`, and waits on
    // `context` for its answer, until `giveUp` says so or `limit` has passed (a desktop may show a
    // dialog first); a request given up on is closed on the desktop's side (Request.Close), so its
    // dialog goes. `parameters` is consumed.
    [[nodiscard]] PortalResponse request(GMainContext* context, const char* interface, const char* method,
        const std::string& token, GVariant* parameters, const std::function<bool()>& giveUp,
        std::chrono::steady_clock::duration limit);

    // Creates a session of `interface` (its CreateSession, with fresh handle tokens), waiting as
    // `request` does; an answer without a session handle counts as declined.
    [[nodiscard]] PortalSession createSession(GMainContext* context, const char* interface,
        const std::function<bool()>& giveUp, std::chrono::steady_clock::duration limit);
    // Closes a session on the desktop's side (its Close), sent without waiting for the answer; the
    // next request on the same bus waits for it (PortalCloses), as long as `answer` says.
    void closeSession(const std::string& handle, PortalCloses::Answer answer);
    // Ends `loop`, run on `context` by a thread of its own, from any thread: the loop may not run
    // yet when this is asked, and an idle on its context reaches it either way (it also ends a
    // wait for the desktop's answer that iterates that context).
    static void quitLoop(GMainContext* context, GMainLoop* loop);

    static constexpr std::chrono::milliseconds defaultCallTimeout {10000};

private:
    PortalConnection(GDBusConnection* connection, GCancellable* cancellable, std::string bus, int callTimeoutMs,
        bool unanswered)
        : m_connection(connection)
        , m_cancellable(cancellable)
        , m_bus(std::move(bus))
        , m_callTimeoutMs(callTimeoutMs)
        , m_unanswered(unanswered)
    {
    }
    // False when the portal did not reply within the time-out.
    static bool registerHost(GDBusConnection* connection, GCancellable* cancellable, int timeoutMs);
    [[nodiscard]] std::string requestPath(const std::string& token) const;
    // Withdraws a request the desktop has not answered (its dialog closes), sent without waiting.
    void closeRequest(const std::string& handle);
    void sendClose(const std::string& handle, const char* interface, PortalCloses::Answer answer);

    GDBusConnection* m_connection;
    GCancellable* m_cancellable; // held; may be null
    std::string m_bus; // the bus address asked for, empty for the session bus
    int m_callTimeoutMs;
    bool m_unanswered;
    unsigned m_tokens = 0;
};

} // namespace ostrel
