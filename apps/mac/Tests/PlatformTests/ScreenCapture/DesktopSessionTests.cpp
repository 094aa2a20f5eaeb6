/*
 * Checks that a named Wayland display or a session type of exactly "wayland" selects Wayland, and
 * that everything else falls back to X11.
 */
#include "Platform/ScreenCapture/DesktopSession.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(DesktopSession, WaylandWhenTheDisplayIsNamedOrTheSessionTypeSaysSo)
{
    struct Case {
        const char* waylandDisplay;
        const char* sessionType;
        DesktopSessionKind expected;
    };
    for (const Case& c : {
             // An empty display name counts as unset, the session type is compared
             // case-sensitively, and a named display wins even over a session type of "x11".
             Case {nullptr, nullptr, DesktopSessionKind::x11},
             Case {"", nullptr, DesktopSessionKind::x11},
             Case {nullptr, "x11", DesktopSessionKind::x11},
             Case {nullptr, "tty", DesktopSessionKind::x11},
             Case {"", "Wayland", DesktopSessionKind::x11},
             Case {"wayland-0", nullptr, DesktopSessionKind::wayland},
             Case {"wayland-1", "x11", DesktopSessionKind::wayland},
             Case {nullptr, "wayland", DesktopSessionKind::wayland},
         }) {
        // Null is replaced before printing, since streaming a null character pointer is undefined.
        EXPECT_EQ(desktopSessionKind(c.waylandDisplay, c.sessionType), c.expected)
            << (c.waylandDisplay ? c.waylandDisplay : "(unset)") << " / " << (c.sessionType ? c.sessionType : "(unset)");
    }
}

} // namespace
} // namespace ostrel
