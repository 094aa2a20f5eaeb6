/*
 * Keeps one process-wide table of Close calls in flight, guarded by a single mutex. Sending notes
 * the message's serial in it, a filter on the connection's worker thread erases the entry when the
 * reply to that serial comes in, and waiting callers sleep until no entry for their bus is left. A
 * connection whose owner goes while entries remain is taken over by the table. It is closed at the
 * end of a later awaitAnswers, not by the answer itself.
 */
#include "Platform/Portal/PortalCloses.hpp"

#include "Platform/Portal/PortalConnection.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace ostrel {

namespace {

// Serials are counted per connection, so only the pair of connection and serial names one Close.
// The pointer holds no reference.
struct Pending {
    GDBusConnection* connection;
    guint32 serial;
    std::string bus;
    PortalCloses::Answer answer;
};

struct Watched {
    GDBusConnection* connection;
    guint filter;
    // Once true, the table owns one reference to the connection, which closeAnswered gives back.
    bool adopted = false;
};

struct Table {
    std::mutex mutex;
    // The _any variant is needed because only it can wait on a stop_token.
    std::condition_variable_any answered;
    std::vector<Pending> pending;
    std::vector<Watched> watched;

    // The caller holds the mutex.
    [[nodiscard]] bool pendsOn(GDBusConnection* connection) const
    {
        return std::any_of(pending.begin(), pending.end(), [&](const Pending& close) { return close.connection == connection; });
    }
};

// Never destroyed: a connection's worker thread may still look a reply up while the process ends.
Table& table()
{
    static Table* shared = new Table;
    return *shared;
}

// On the connection's worker thread, for every message: an answer (a reply or an error) to one of
// the Closes ends its wait.
GDBusMessage* noteAnswer(GDBusConnection* connection, GDBusMessage* message, gboolean incoming, gpointer)
{
    if (!incoming)
        return message;
    const GDBusMessageType type = g_dbus_message_get_message_type(message);
    if (type != G_DBUS_MESSAGE_TYPE_METHOD_RETURN && type != G_DBUS_MESSAGE_TYPE_ERROR)
        return message;
    const guint32 serial = g_dbus_message_get_reply_serial(message);
    Table& shared = table();
    const std::lock_guard lock(shared.mutex);
    // With serial 7 pending on two connections, a reply on one erases that one's entry and leaves
    // the other waiting.
    if (std::erase_if(shared.pending,
            [&](const Pending& close) { return close.connection == connection && close.serial == serial; }) > 0)
        shared.answered.notify_all();
    return message;
}

// Closes the adopted connections whose Closes are all answered. Not on a connection's worker
// thread (closing waits for it).
void closeAnswered()
{
    Table& shared = table();
    std::vector<GDBusConnection*> done;
    {
        // Entries leave the table under the lock, so two callers cannot close the same connection.
        // The closing comes after the lock is released, because the worker thread it waits for may
        // itself want the mutex in noteAnswer.
        const std::lock_guard lock(shared.mutex);
        std::erase_if(shared.watched, [&](const Watched& watched) {
            if (!watched.adopted || shared.pendsOn(watched.connection))
                return false;
            done.push_back(watched.connection);
            return true;
        });
    }
    for (GDBusConnection* connection : done) {
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }
}

} // namespace

void PortalCloses::send(GDBusConnection* connection, const std::string& bus, const std::string& path, const char* interface,
    Answer answer)
{
    Table& shared = table();
    GDBusMessage* message = g_dbus_message_new_method_call(PortalConnection::busName, path.c_str(), interface, "Close");
    {
        // Held while sending, so that the answer's lookup waits for the serial to be noted.
        const std::lock_guard lock(shared.mutex);
        // One filter serves every Close on a connection, and it is in place before the first is
        // sent.
        if (std::none_of(shared.watched.begin(), shared.watched.end(),
                [&](const Watched& watched) { return watched.connection == connection; }))
            shared.watched.push_back({connection, g_dbus_connection_add_filter(connection, noteAnswer, nullptr, nullptr)});
        guint32 serial = 0;
        if (g_dbus_connection_send_message(connection, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, &serial, nullptr))
            shared.pending.push_back({connection, serial, bus, answer});
    }
    g_object_unref(message);
    // Outside the lock, since the worker thread that does the writing may be waiting for the mutex
    // in noteAnswer.
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
}

bool PortalCloses::adopt(GDBusConnection* connection)
{
    Table& shared = table();
    const std::lock_guard lock(shared.mutex);
    const auto watched = std::find_if(shared.watched.begin(), shared.watched.end(),
        [&](const Watched& entry) { return entry.connection == connection; });
    if (watched == shared.watched.end())
        return false;
    // Nothing is pending, so the entry goes before the owner frees the connection. A later
    // connection at the same address is then not mistaken for a watched one.
    if (!shared.pendsOn(connection)) {
        g_dbus_connection_remove_filter(connection, watched->filter);
        shared.watched.erase(watched);
        return false;
    }
    watched->adopted = true;
    g_object_ref(connection);
    return true;
}

bool PortalCloses::awaitAnswers(const std::string& bus, std::stop_token stop, std::chrono::steady_clock::duration limit,
    std::chrono::steady_clock::duration promptLimit, const std::function<void()>& waiting)
{
    Table& shared = table();
    const auto settled = [&] {
        return std::none_of(shared.pending.begin(), shared.pending.end(), [&](const Pending& close) { return close.bus == bus; });
    };
    bool answered = false;
    {
        std::unique_lock lock(shared.mutex);
        // One afterAnyDialog entry on this bus is enough to choose the long limit; entries of
        // other buses do not count.
        const bool prompt = std::all_of(shared.pending.begin(), shared.pending.end(),
            [&](const Pending& close) { return close.bus != bus || close.answer == Answer::atOnce; });
        const auto until = std::chrono::steady_clock::now() + (prompt ? promptLimit : limit);
        // The callback runs unlocked, so answers can be noted meanwhile, but its time counts
        // against the deadline set above.
        if (waiting && !settled()) {
            lock.unlock();
            waiting();
            lock.lock();
        }
        answered = shared.answered.wait_until(lock, stop, until, settled);
    }
    // Runs after a time-out or stop too, and for adopted connections of every bus. The lock must
    // be released by now, as closeAnswered takes it again.
    closeAnswered();
    return answered;
}

} // namespace ostrel
