#include "Platform/ScreenCapture/PortalScreenCast.hpp"

#include "Platform/Portal/PortalCloses.hpp"
#include "Platform/Portal/PortalConnection.hpp"
#include "Platform/Portal/PortalParentWindow.hpp"
#include "Platform/ScreenCapture/ScreenCapture.hpp"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <utility>

namespace ostrel {

namespace {

constexpr const char* portalName = PortalConnection::busName;
constexpr const char* portalPath = PortalConnection::objectPath;
constexpr const char* screenCastInterface = "org.freedesktop.portal.ScreenCast";
// A real desktop shows its chooser here; a person may take a while to pick.
constexpr auto answerLimit = std::chrono::minutes(5);
constexpr std::uint32_t cursorHidden = 1;
constexpr std::uint32_t cursorEmbedded = 2;
// Kept until the person revokes it, so the desktop asks once.
constexpr std::uint32_t persistUntilRevoked = 2;

const char* noPortalText = "The desktop offers no screen sharing.";
const char* declinedText = "The desktop did not share the screen.";
const char* noWindowsText = "The desktop offers no window sharing.";
const char* unansweredText = "The desktop does not answer.";

} // namespace

struct PortalScreenCast::Worker {
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    std::unique_ptr<PortalConnection> bus;
    GDBusConnection* connection = nullptr;
    std::string sessionHandle;
    guint closedSubscription = 0;
    guint nameWatch = 0;
    std::function<void()> onClosed;
    std::function<void()> onWaiting;
    std::atomic<bool> closedReported = false;
    std::stop_token cancel;
    // Cancelled with `cancel`: a call that waits for the portal ends at once.
    GCancellable* cancellable = g_cancellable_new();
    std::thread thread;

    // Results, written by the thread before it fulfils the promise.
    std::uint32_t node = 0;
    UniqueFd remote;
    std::optional<std::string> restoreToken;
    ScreenCastShared shared;
    bool offeredToken = false;
    // The desktop shared a source: no dialog of this session's is open any more.
    bool sharing = false;

    Worker()
    {
        context = g_main_context_new();
        loop = g_main_loop_new(context, FALSE);
    }

    ~Worker()
    {
        g_object_unref(cancellable);
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    void reportClosed()
    {
        if (!closedReported.exchange(true) && onClosed)
            onClosed();
    }

    [[nodiscard]] std::uint32_t property(const char* name)
    {
        bool unanswered = false;
        const std::optional<std::uint32_t> value = bus->property(screenCastInterface, name, &unanswered);
        if (!value && unanswered)
            throw PortalScreenCastUnanswered(unansweredText);
        if (!value)
            throw ScreenCaptureError(noPortalText);
        return *value;
    }

    // Calls a portal method whose answer comes as a Response signal, and waits for it.
    PortalResponse request(const char* method, const std::string& token, GVariant* parameters)
    {
        PortalResponse response = bus->request(context, screenCastInterface, method, token, parameters,
            [this] { return closedReported.load() || cancel.stop_requested(); }, answerLimit);
        // Given up on by the owner: no answer of the desktop's, and so nothing of the token's.
        if (cancel.stop_requested())
            throw ScreenCaptureError(declinedText);
        // No reply in time is no answer either: the token stays.
        if (response.outcome == PortalResponse::Outcome::unanswered)
            throw PortalScreenCastUnanswered(unansweredText);
        // The session exists, so the portal is there: with a token offered, an error is the
        // portal rejecting the token (one it cannot read fails the call). A cancel is the person's
        // answer, not the token's: the attempt ends and the choice stays.
        if (response.outcome == PortalResponse::Outcome::unreachable && !offeredToken)
            throw ScreenCaptureError(noPortalText);
        if (response.outcome == PortalResponse::Outcome::cancelled)
            throw ScreenCaptureError(declinedText);
        if (response.outcome != PortalResponse::Outcome::answered)
            refuse();
        return response;
    }

    [[noreturn]] void refuse() const
    {
        if (offeredToken)
            throw PortalScreenCastRefused(declinedText);
        throw ScreenCaptureError(declinedText);
    }

    // The size and place of the first stream, from its properties in Start's answer.
    void readShared(GVariant* properties)
    {
        gint32 first = 0;
        gint32 second = 0;
        if (g_variant_lookup(properties, "size", "(ii)", &first, &second)) {
            shared.width = first;
            shared.height = second;
        }
        if (g_variant_lookup(properties, "position", "(ii)", &first, &second)) {
            shared.x = first;
            shared.y = second;
        }
    }

    void connect(const std::optional<std::string>& busAddress, std::chrono::milliseconds callTimeout)
    {
        // A desktop still busy with an earlier request of ours (its chooser open) takes nothing new
        // until that request has ended, which the answer to its Close says.
        // A Close that no dialog holds and that goes unanswered for a call's time is a desktop that
        // does not answer, said as for a call it leaves unanswered.
        const bool answered = PortalCloses::awaitAnswers(busAddress.value_or(std::string()), cancel, answerLimit,
            callTimeout, onWaiting);
        if (cancel.stop_requested())
            throw ScreenCaptureError(declinedText);
        if (!answered)
            throw PortalScreenCastUnanswered(unansweredText);
        bus = PortalConnection::open(busAddress, cancellable, callTimeout);
        if (!bus)
            throw ScreenCaptureError(noPortalText);
        connection = bus->get();
        g_signal_connect(connection, "closed",
            G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer data) { static_cast<Worker*>(data)->reportClosed(); }),
            this);
    }

    void open(const PortalScreenCastRequest& asked)
    {
        connect(asked.busAddress, asked.callTimeout);
        const std::uint32_t version = property("version");
        const std::uint32_t cursorModes = property("AvailableCursorModes");
        // Desktops without a window chooser (wlroots') share monitors only.
        if ((property("AvailableSourceTypes") & static_cast<std::uint32_t>(asked.source)) == 0)
            throw ScreenCaptureError(
                asked.source == PortalScreenCastRequest::Source::window ? noWindowsText : noPortalText);

        const PortalSession created = bus->createSession(context, screenCastInterface,
            [this] { return closedReported.load() || cancel.stop_requested(); }, answerLimit);
        if (created.outcome == PortalResponse::Outcome::unreachable)
            throw ScreenCaptureError(noPortalText);
        if (created.outcome == PortalResponse::Outcome::unanswered)
            throw PortalScreenCastUnanswered(unansweredText);
        if (created.outcome != PortalResponse::Outcome::answered)
            throw ScreenCaptureError(declinedText);
        sessionHandle = created.handle;
        watchSession();

        std::string token = bus->nextToken();
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(static_cast<std::uint32_t>(asked.source)));
        g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
        const std::uint32_t cursor = asked.embedsCursor && (cursorModes & cursorEmbedded) ? cursorEmbedded : cursorHidden;
        if (cursorModes & cursor)
            g_variant_builder_add(&options, "{sv}", "cursor_mode", g_variant_new_uint32(cursor));
        if (version >= 4) {
            g_variant_builder_add(&options, "{sv}", "persist_mode", g_variant_new_uint32(persistUntilRevoked));
            if (asked.restoreToken) {
                g_variant_builder_add(&options, "{sv}", "restore_token", g_variant_new_string(asked.restoreToken->c_str()));
                offeredToken = true;
            }
        }
        (void)request("SelectSources", token, g_variant_new("(oa{sv})", sessionHandle.c_str(), &options));

        token = bus->nextToken();
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        // The desktop's dialog sits over the studio's window.
        const std::string parent = PortalParentWindow::await();
        const PortalResponse started
            = request("Start", token, g_variant_new("(osa{sv})", sessionHandle.c_str(), parent.c_str(), &options));
        GVariant* streams = g_variant_lookup_value(started.results.get(), "streams", G_VARIANT_TYPE("a(ua{sv})"));
        const PortalVariant streamList(streams);
        if (!streams || g_variant_n_children(streams) == 0)
            refuse();
        GVariant* properties = nullptr;
        g_variant_get_child(streams, 0, "(u@a{sv})", &node, &properties);
        readShared(properties);
        g_variant_unref(properties);
        const gchar* restore = nullptr;
        if (g_variant_lookup(started.results.get(), "restore_token", "&s", &restore))
            restoreToken = restore;

        GUnixFDList* descriptors = nullptr;
        GVariantBuilder none;
        g_variant_builder_init(&none, G_VARIANT_TYPE_VARDICT);
        PortalVariant reply(g_dbus_connection_call_with_unix_fd_list_sync(connection, portalName, portalPath,
            screenCastInterface, "OpenPipeWireRemote", g_variant_new("(oa{sv})", sessionHandle.c_str(), &none),
            G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, bus->callTimeoutMs(), nullptr, &descriptors, cancellable, nullptr));
        if (!reply.get() || !descriptors)
            throw ScreenCaptureError(declinedText);
        gint index = -1;
        g_variant_get(reply.get(), "(h)", &index);
        remote = UniqueFd(g_unix_fd_list_get(descriptors, index, nullptr));
        g_object_unref(descriptors);
        if (!remote.isOpen())
            throw ScreenCaptureError(declinedText);
    }

    // The desktop closing the session, or the portal leaving the bus, ends the cast.
    void watchSession()
    {
        closedSubscription = g_dbus_connection_signal_subscribe(connection, portalName, "org.freedesktop.portal.Session",
            "Closed", sessionHandle.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer data) {
                static_cast<Worker*>(data)->reportClosed();
            },
            this, nullptr);
        nameWatch = g_bus_watch_name_on_connection(connection, portalName, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
            [](GDBusConnection*, const gchar*, gpointer data) { static_cast<Worker*>(data)->reportClosed(); }, this,
            nullptr);
    }

    // On the thread, when the owner goes: the session is closed on the desktop's side too.
    void close()
    {
        if (!connection)
            return;
        if (nameWatch != 0)
            g_bus_unwatch_name(nameWatch);
        if (closedSubscription != 0)
            g_dbus_connection_signal_unsubscribe(connection, closedSubscription);
        // A session that shared has no dialog left to hold its Close.
        if (!sessionHandle.empty() && !closedReported)
            bus->closeSession(sessionHandle, sharing ? PortalCloses::Answer::atOnce : PortalCloses::Answer::afterAnyDialog);
        g_signal_handlers_disconnect_by_data(connection, this);
        bus.reset();
        connection = nullptr;
        while (g_main_context_iteration(context, FALSE)) {
        }
    }
};

PortalScreenCast::PortalScreenCast(const PortalScreenCastRequest& request, std::function<void()> onClosed,
    std::stop_token cancel, std::function<void()> onWaiting)
    : m_worker(std::make_shared<Worker>())
{
    std::promise<void> opened;
    std::future<void> outcome = opened.get_future();
    Worker& worker = *m_worker;
    worker.cancel = cancel;
    worker.onWaiting = std::move(onWaiting);
    worker.thread = std::thread([&worker, request, onClosed = std::move(onClosed), opened = std::move(opened)]() mutable {
        g_main_context_push_thread_default(worker.context);
        // A cancel wakes the wait for the desktop's answer.
        const std::stop_callback wake(worker.cancel, [&worker] {
            g_cancellable_cancel(worker.cancellable);
            g_main_context_wakeup(worker.context);
        });
        try {
            worker.open(request);
            worker.sharing = true;
            // Only now is the owner told of a close: a session that never opened throws instead.
            worker.onClosed = std::move(onClosed);
            if (worker.closedReported)
                throw ScreenCaptureError(declinedText);
            opened.set_value();
            g_main_loop_run(worker.loop);
        } catch (...) {
            opened.set_exception(std::current_exception());
        }
        worker.close();
        g_main_context_pop_thread_default(worker.context);
    });
    try {
        outcome.get();
    } catch (...) {
        worker.thread.join();
        throw;
    }
}

PortalScreenCast::~PortalScreenCast()
{
    PortalConnection::quitLoop(m_worker->context, m_worker->loop);
    m_worker->thread.join();
}

std::uint32_t PortalScreenCast::node() const
{
    return m_worker->node;
}

UniqueFd PortalScreenCast::takeRemote()
{
    return std::move(m_worker->remote);
}

const std::optional<std::string>& PortalScreenCast::restoreToken() const
{
    return m_worker->restoreToken;
}

const ScreenCastShared& PortalScreenCast::shared() const
{
    return m_worker->shared;
}

} // namespace ostrel
