/*
 * Decides the session kind from two environment values, in a function that takes them as arguments
 * and one that reads them.
 */
#include "Platform/ScreenCapture/DesktopSession.hpp"

#include <cstdlib>
#include <string_view>

namespace ostrel {

DesktopSessionKind desktopSessionKind(const char* waylandDisplay, const char* sessionType)
{
    // Wins over the session type, even one of "x11".
    if (waylandDisplay && *waylandDisplay)
        return DesktopSessionKind::wayland;
    if (sessionType && std::string_view(sessionType) == "wayland")
        return DesktopSessionKind::wayland;
    return DesktopSessionKind::x11;
}

DesktopSessionKind currentDesktopSessionKind()
{
    return desktopSessionKind(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
}

} // namespace ostrel
