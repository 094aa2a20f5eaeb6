// What the screen can show right now: the displays, the top-level windows with their owning
// processes, and the applications behind those windows. On Linux this is the X server of
// $DISPLAY: displays are RandR monitors, windows are the window manager's client list or, with no
// window manager running (Xvfb), the root window's mapped children; applications are the
// processes the windows name in _NET_WM_PID. Ids are the 32-bit X identifiers: a monitor is its
// first output (as MainDisplay counts it) or, for a monitor without outputs, its name atom.
//
// screens() never throws (no server: no screens). snapshot() throws ShareableContentError with
// the reason when the windows cannot be read. Any thread; each call opens its own connection.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel {

class ShareableContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ShareableRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const ShareableRect&) const = default;
};

struct ShareableScreen {
    std::uint32_t displayID = 0;
    ShareableRect frame;
    std::string name;
    // Survives reconnecting the display: derived from the EDID of its output when it has one,
    // else from the output's or the monitor's name. Empty when nothing identifies it.
    std::string stableKey;
    bool operator==(const ShareableScreen&) const = default;
};

struct ShareableApplication {
    std::int32_t processID = 0;
    std::string applicationName;
    std::string bundleID; // the executable's path on Linux; empty when unknown
    bool operator==(const ShareableApplication&) const = default;
};

struct ShareableWindow {
    std::uint32_t windowID = 0;
    std::optional<std::string> title;
    std::optional<ShareableApplication> owningApplication;
    ShareableRect frame;
    std::int32_t layer = 0; // 1 kept above others, -1 kept below, 0 normal
    bool onScreen = true;
    bool operator==(const ShareableWindow&) const = default;
};

struct ShareableSnapshot {
    std::vector<ShareableWindow> windows;         // top-most first
    std::vector<ShareableApplication> applications; // in order of their first window
    // Every top-level window that exists, shown or not: an id missing here may be reused by X.
    std::vector<std::uint32_t> existingWindowIDs;
};

class ShareableContent {
public:
    virtual ~ShareableContent();

    [[nodiscard]] virtual std::vector<ShareableScreen> screens() = 0;
    // Whether this session may list windows at all; X11 does not ask.
    [[nodiscard]] virtual bool canListWindows() = 0;
    // On-screen windows only, desktop windows included.
    [[nodiscard]] virtual ShareableSnapshot snapshot() = 0;
    [[nodiscard]] virtual std::int32_t selfProcessID() = 0;

    // The X server of this session ($DISPLAY); on a Wayland session the desktop's chooser and the
    // choices it restores (PortalShareableContent).
    static ShareableContent& standard();
};

} // namespace ostrel
