/*
 * Keeps one focused window among the open ones, whichever of a window's open and focus callbacks
 * comes first. A focus request for a window that is not open waits in a single pending slot;
 * attach honours it and detach drops it if that window closes.
 */
#include "App/FocusedWindows.hpp"

#include <algorithm>
#include <cctype>

namespace ostrel {

namespace {

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

bool FocusedWindows::attach(const std::string& id)
{
    open.insert(id);
    if (!focused || pending == id) {
        focused = id;
        pending.reset();
        return true;
    }
    return focused == id;
}

bool FocusedWindows::focus(const std::string& id)
{
    if (!open.contains(id)) {
        // There is one slot, so a later early request replaces this one, and the present focus
        // stays until the window attaches.
        pending = id;
        return false;
    }
    pending.reset();
    if (focused == id)
        return false;
    focused = id;
    return true;
}

bool FocusedWindows::detach(const std::string& id)
{
    open.erase(id);
    if (pending == id)
        pending.reset();
    if (focused != id)
        return false;
    focused.reset();
    // The set sorts by raw bytes, so its first entry is not enough: with "B" and "a" open it lists
    // "B" first, but "A" sorts before "B" and "a" gets the focus.
    for (const std::string& candidate : open) {
        if (!focused || upper(candidate) < upper(*focused))
            focused = candidate;
    }
    return true;
}

} // namespace ostrel
