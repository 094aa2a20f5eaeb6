// The Closes sent to the desktop portal that it has not answered yet, by bus. A desktop busy with
// its dialog (a wlroots chooser holds the portal's backend while it is open) answers a Close only
// once the dialog is done, and serves no new request before that: a new request waits for the
// earlier ones to end rather than time out behind them. A connection whose Closes are unanswered
// stays open until they are answered (or another request finds them answered). Any thread.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace ostrel::PortalCloses {

// Whether a dialog of the desktop's may hold the answer to a Close: one of a request or session whose
// dialog may still be open may take as long as the dialog; one of a session that already shared
// (no dialog of its left) is answered at once by a desktop that answers at all.
enum class Answer { afterAnyDialog, atOnce };

// Sends Close of `interface` to the portal's object at `path` on `connection`, noted under `bus`
// until the portal answers it. The message is written out before this returns.
void send(GDBusConnection* connection, const std::string& bus, const std::string& path, const char* interface,
    Answer answer);
// For the owner of `connection`, about to close it: true when Closes sent on it are unanswered, and
// the connection is then kept (with a reference of its own) and closed once they are; false when
// none are, and the owner closes it.
[[nodiscard]] bool adopt(GDBusConnection* connection);
// Waits until every Close sent on `bus` is answered, `stop` is asked or `limit` has passed (only
// `promptLimit` when every one unanswered is to be answered at once: past that the desktop does not
// answer); true when they are answered. `waiting`, when given, hears first that there is something
// to wait for.
bool awaitAnswers(const std::string& bus, std::stop_token stop, std::chrono::steady_clock::duration limit,
    std::chrono::steady_clock::duration promptLimit, const std::function<void()>& waiting = {});

} // namespace ostrel::PortalCloses
