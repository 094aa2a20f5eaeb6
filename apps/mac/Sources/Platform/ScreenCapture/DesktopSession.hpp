// Which kind of desktop session the studio runs in. On a Wayland session the screen is never read
// through X11 (Xwayland shows only X clients and gives black frames for the rest).
#pragma once

namespace ostrel {

enum class DesktopSessionKind { x11, wayland };

// A Wayland session when `waylandDisplay` is set (and not empty) or `sessionType` is "wayland";
// either may be null, as getenv gives them.
[[nodiscard]] DesktopSessionKind desktopSessionKind(const char* waylandDisplay, const char* sessionType);
// The kind this process's environment names.
[[nodiscard]] DesktopSessionKind currentDesktopSessionKind();

} // namespace ostrel
