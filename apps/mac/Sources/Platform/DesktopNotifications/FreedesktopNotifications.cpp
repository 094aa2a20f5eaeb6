/*
 * Keeps a table that ties the caller's identifiers to the server's notification numbers and does
 * its D-Bus traffic on one worker thread. Public calls touch the table under the mutex, queue work
 * for that thread, or both. A post travels through notify(), send() and call(), and its reply
 * returns through answered(), which records the number that later repeats, closes and signals rely
 * on. Signals from the server find their entry by that number. shutDown() has to run before the
 * Worker goes, since it stops and joins the thread.
 */
#include "Platform/DesktopNotifications/FreedesktopNotifications.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace ostrel {

namespace {

constexpr const char* serverName = "org.freedesktop.Notifications";
constexpr const char* serverPath = "/org/freedesktop/Notifications";
constexpr const char* serverInterface = "org.freedesktop.Notifications";
constexpr int callTimeoutMs = 5000;

// One notification per caller identifier, from the moment the worker takes the post until it is
// closed or fails to show. A number of 0 means that the server has not assigned one yet.
struct Entry {
    DesktopNotification notification;
    // Known once the server answered Notify.
    guint32 serverID = 0;
    // remove() came before the server's number: close it as soon as it is known.
    bool closeWhenKnown = false;
    // A Notify is waiting for its answer. A repeat posted meanwhile is held until the number is
    // known, so it replaces the one shown instead of stacking a second.
    bool inFlight = false;
    bool repeatWaiting = false;
};

} // namespace

struct FreedesktopNotifications::Worker : std::enable_shared_from_this<Worker> {
    explicit Worker(std::optional<std::string> address) : busAddress(std::move(address))
    {
        context = g_main_context_new();
        loop = g_main_loop_new(context, FALSE);
        // Started in the constructor body, after the member initializers below have run, so the
        // thread finds them set. The pushed default context makes GDBus deliver replies and
        // signals on this thread.
        thread = std::thread([this] {
            g_main_context_push_thread_default(context);
            g_main_loop_run(loop);
            if (connection) {
                // The subscriptions carry a plain pointer to this Worker, so they end before the
                // connection is released. The flush writes out messages still queued.
                g_dbus_connection_signal_unsubscribe(connection, actionSubscription);
                g_dbus_connection_signal_unsubscribe(connection, closedSubscription);
                g_dbus_connection_flush_sync(connection, nullptr, nullptr);
                g_object_unref(connection);
                connection = nullptr;
            }
            // Finish callbacks of calls still in flight, which were cancelled above.
            while (g_main_context_iteration(context, FALSE)) {
            }
            g_main_context_pop_thread_default(context);
        });
    }

    ~Worker()
    {
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    // Cancelling first cuts short a connection attempt that would hold up the join. The quit is
    // queued rather than called directly, since a quit before g_main_loop_run() has started would
    // be lost.
    void shutDown()
    {
        g_cancellable_cancel(cancellable);
        run([this] { g_main_loop_quit(loop); });
        thread.join();
        g_object_unref(cancellable);
    }

    // Runs `work` on the worker thread.
    void run(std::function<void()> work)
    {
        // GLib carries one plain pointer, so the closure moves to the heap; the destroy notify
        // deletes it whether or not it ever ran.
        auto* heap = new std::function<void()>(std::move(work));
        g_main_context_invoke_full(
            context, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    // Worker thread. Null when there is no bus to reach.
    GDBusConnection* bus()
    {
        if (connection || triedConnecting)
            return connection;
        // Set before the attempt, so a failure is remembered: later calls get null at once instead
        // of blocking the thread on another try.
        triedConnecting = true;
        GError* error = nullptr;
        std::string address;
        if (busAddress) {
            address = *busAddress;
        } else {
            gchar* found = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
            if (!found) {
                g_clear_error(&error);
                return nullptr;
            }
            address = found;
            g_free(found);
        }
        // A connection of our own: signal subscriptions then belong to this thread's context and
        // never meet the shared session connection other libraries use.
        connection = g_dbus_connection_new_for_address_sync(address.c_str(),
            static_cast<GDBusConnectionFlags>(
                G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable, &error);
        if (!connection) {
            g_clear_error(&error);
            return nullptr;
        }
        g_dbus_connection_set_exit_on_close(connection, FALSE);
        actionSubscription = g_dbus_connection_signal_subscribe(connection, nullptr, serverInterface,
            "ActionInvoked", serverPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Worker::onActionInvoked, this, nullptr);
        closedSubscription = g_dbus_connection_signal_subscribe(connection, nullptr, serverInterface,
            "NotificationClosed", serverPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Worker::onClosed, this, nullptr);
        return connection;
    }

    static void onActionInvoked(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
        GVariant* parameters, gpointer data)
    {
        // Unpacking with a format that does not match the message is an error in GLib, so the type
        // is checked first.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)")))
            return;
        guint32 id = 0;
        const gchar* action = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &action);
        auto* worker = static_cast<Worker*>(data);
        DesktopNotificationResponse response;
        ResponseHandler handler;
        {
            const std::lock_guard lock(worker->mutex);
            const auto entry = std::find_if(worker->entries.begin(), worker->entries.end(),
                [&](const Entry& candidate) { return candidate.serverID == id; });
            // A signal can concern another program's notification; a number that is not in the
            // table is ignored.
            if (entry == worker->entries.end())
                return;
            response = {action, entry->notification.identifier, entry->notification.userInfo};
            handler = worker->handler;
        }
        // Called after the lock is released, so the handler can itself call delivered(), remove()
        // or setResponseHandler(), which take the same mutex.
        if (handler)
            handler(response);
    }

    static void onClosed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
        GVariant* parameters, gpointer data)
    {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)")))
            return;
        guint32 id = 0;
        guint32 reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        auto* worker = static_cast<Worker*>(data);
        const std::lock_guard lock(worker->mutex);
        std::erase_if(worker->entries, [&](const Entry& entry) { return entry.serverID == id; });
    }

    void close(guint32 serverID)
    {
        // No reply is awaited. The callers have already taken the entry out of the table, so the
        // closed signal that follows finds no match.
        if (GDBusConnection* connection = bus())
            g_dbus_connection_call(connection, serverName, serverPath, serverInterface, "CloseNotification",
                g_variant_new("(u)", serverID), nullptr, G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, cancellable, nullptr,
                nullptr);
    }

    struct Call {
        std::weak_ptr<Worker> worker;
        std::function<void(GVariant*)> done;
    };

    // `done` gets the reply, or null on an error; on the worker thread.
    void call(const char* method, GVariant* parameters, const GVariantType* replyType,
        std::function<void(GVariant*)> done)
    {
        GDBusConnection* connection = bus();
        if (!connection) {
            // The parameters arrive as a floating reference that the D-Bus call would otherwise
            // consume; sinking and dropping it frees them.
            g_variant_unref(g_variant_ref_sink(parameters));
            // Here the callback runs before call() returns, so a caller must not hold the mutex
            // that its callback takes.
            done(nullptr);
            return;
        }
        auto* pending = new Call {weak_from_this(), std::move(done)};
        // A reply of another type than replyType counts as an error, so callbacks can unpack a
        // non-null reply without checking it.
        g_dbus_connection_call(connection, serverName, serverPath, serverInterface, method, parameters, replyType,
            G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, cancellable,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Call> pending(static_cast<Call*>(data));
                GError* error = nullptr;
                GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                g_clear_error(&error);
                // A callback may hold the Worker as a plain pointer, so it runs only while the
                // Worker still exists.
                if (pending->worker.lock())
                    pending->done(reply);
                if (reply)
                    g_variant_unref(reply);
            },
            pending);
    }

    void notify(DesktopNotification notification)
    {
        {
            const std::lock_guard lock(mutex);
            const auto entry = std::find_if(entries.begin(), entries.end(),
                [&](const Entry& candidate) { return candidate.notification.identifier == notification.identifier; });
            if (entry == entries.end()) {
                entries.push_back({notification});
            } else {
                // The newest content wins: with three posts before the first answer, the second
                // and third only overwrite the entry, and one repeat goes out with the third's
                // text. A post after remove() also withdraws the pending close.
                entry->notification = notification;
                entry->closeWhenKnown = false;
                if (entry->inFlight) {
                    entry->repeatWaiting = true;
                    return;
                }
            }
        }
        send(notification.identifier);
    }

    // Sends the entry's newest notification, replacing what the server shows for it. Worker thread.
    void send(const std::string& identifier)
    {
        DesktopNotification notification;
        guint32 replaces = 0;
        {
            const std::lock_guard lock(mutex);
            const auto entry = std::find_if(entries.begin(), entries.end(),
                [&](const Entry& candidate) { return candidate.notification.identifier == identifier; });
            if (entry == entries.end())
                return;
            entry->inFlight = true;
            entry->repeatWaiting = false;
            notification = entry->notification;
            // 0 asks for a new notification. If the server answers 7, the next post under this
            // identifier sends 7 and replaces that one.
            replaces = entry->serverID;
        }
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        // The server answers a click on the notification itself with the "default" action.
        g_variant_builder_add(&actions, "s", defaultAction);
        g_variant_builder_add(&actions, "s", "");
        // The list is flat, identifier then title: one action of the caller's makes four strings
        // together with the default pair.
        for (const auto& action : notification.actions) {
            g_variant_builder_add(&actions, "s", action.identifier.c_str());
            g_variant_builder_add(&actions, "s", action.title.c_str());
        }
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        // g_variant_new() takes over the contents of both builders. The -1 leaves the time on
        // screen to the server.
        GVariant* parameters = g_variant_new("(susssasa{sv}i)", "Ostrel", replaces, "", notification.title.c_str(),
            notification.body.c_str(), &actions, &hints, -1);
        call("Notify", parameters, G_VARIANT_TYPE("(u)"), [this, identifier](GVariant* reply) {
            answered(identifier, reply);
        });
    }

    void answered(const std::string& identifier, GVariant* reply)
    {
        guint32 id = 0;
        if (reply)
            g_variant_get(reply, "(u)", &id);
        bool closeNow = false;
        bool sendRepeat = false;
        {
            const std::lock_guard lock(mutex);
            const auto entry = std::find_if(entries.begin(), entries.end(),
                [&](const Entry& candidate) { return candidate.notification.identifier == identifier; });
            if (entry == entries.end())
                return;
            entry->inFlight = false;
            // A failed repeat keeps the older number, so the notification already shown can still
            // be replaced or closed.
            if (reply)
                entry->serverID = id;
            // A wanted close beats a waiting repeat: post, post, remove before the answer ends in
            // one close and no second Notify. Without a close, the repeat goes out with the number
            // just learned, if there is one.
            closeNow = reply && entry->closeWhenKnown;
            sendRepeat = !entry->closeWhenKnown && entry->repeatWaiting;
            // Closed before it was known, or not shown at all: nothing to replace or close later.
            if (closeNow || (!sendRepeat && entry->serverID == 0))
                entries.erase(entry);
        }
        // Both steps wait until the lock is released, as send() takes it again.
        if (closeNow)
            close(id);
        if (sendRepeat)
            send(identifier);
    }

    const std::optional<std::string> busAddress;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GCancellable* cancellable = g_cancellable_new();
    std::thread thread;
    // Worker thread only.
    GDBusConnection* connection = nullptr;
    bool triedConnecting = false;
    guint actionSubscription = 0;
    guint closedSubscription = 0;

    mutable std::mutex mutex;
    std::vector<Entry> entries;
    ResponseHandler handler;
};

FreedesktopNotifications::FreedesktopNotifications(std::optional<std::string> busAddress)
    : m_worker(std::make_shared<Worker>(std::move(busAddress)))
{
}

// Blocks until the worker thread has ended, so it must not run from a response handler or a done
// callback on that thread.
FreedesktopNotifications::~FreedesktopNotifications()
{
    m_worker->shutDown();
}

void FreedesktopNotifications::authorize(std::function<void(bool granted)> done)
{
    // A server that answers this query counts as granted. A plain pointer is enough in queued
    // work, since the destructor joins the thread before it lets go of the Worker.
    m_worker->run([worker = m_worker.get(), done = std::move(done)] {
        worker->call("GetServerInformation", g_variant_new("()"), G_VARIANT_TYPE("(ssss)"),
            [done](GVariant* reply) { done(reply != nullptr); });
    });
}

void FreedesktopNotifications::post(DesktopNotification notification)
{
    m_worker->run([worker = m_worker.get(), notification = std::move(notification)] { worker->notify(notification); });
}

std::vector<DesktopNotification> FreedesktopNotifications::delivered() const
{
    const std::lock_guard lock(m_worker->mutex);
    std::vector<DesktopNotification> open;
    // Entries marked for closing count as gone already, although their number is still awaited. A
    // post shows up here only once the worker has taken it.
    for (const auto& entry : m_worker->entries)
        if (!entry.closeWhenKnown)
            open.push_back(entry.notification);
    return open;
}

void FreedesktopNotifications::remove(const std::vector<std::string>& identifiers)
{
    std::vector<guint32> known;
    {
        const std::lock_guard lock(m_worker->mutex);
        std::erase_if(m_worker->entries, [&](Entry& entry) {
            if (std::find(identifiers.begin(), identifiers.end(), entry.notification.identifier) == identifiers.end())
                return false;
            // Such an entry must stay in the table: answered() looks it up by identifier, and
            // erasing it now would leave the notification on screen once it is shown.
            if (entry.serverID == 0) {
                entry.closeWhenKnown = true;
                return false;
            }
            known.push_back(entry.serverID);
            return true;
        });
    }
    m_worker->run([worker = m_worker.get(), known] {
        for (const guint32 id : known)
            worker->close(id);
    });
}

void FreedesktopNotifications::setResponseHandler(ResponseHandler handler)
{
    const std::lock_guard lock(m_worker->mutex);
    m_worker->handler = std::move(handler);
}

} // namespace ostrel
