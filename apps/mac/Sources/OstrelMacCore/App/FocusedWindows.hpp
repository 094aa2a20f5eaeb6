// The open main windows and the focused one. A window may ask for focus before it says it is
// open (the two callbacks come in no fixed order); that early request is kept as pending and
// honoured when the window opens. Plain value; main thread; nothing throws.
#pragma once

#include <optional>
#include <set>
#include <string>

namespace ostrel {

struct FocusedWindows {
    std::set<std::string> open;
    std::optional<std::string> pending;
    std::optional<std::string> focused; // always a member of `open` when set

    // Whether `id` is the focused window after the call: the first window, a window whose focus
    // request came early, or an already focused one.
    bool attach(const std::string& id);
    // Whether the focused window changed; a window that is not open becomes the pending request.
    bool focus(const std::string& id);
    // Whether the closing window was the focused one; the focus then moves to the open window
    // whose upper-case identifier sorts first, or to none.
    bool detach(const std::string& id);

    bool operator==(const FocusedWindows&) const = default;
};

} // namespace ostrel
