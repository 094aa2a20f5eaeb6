// The headless Wayland session of scripts/test-services (OSTREL_TEST_WAYLAND=1): sway at
// 1920 × 1080 on #336699 with Xwayland, PipeWire and the desktop portal on a bus of its own, whose
// chooser answers at once and notes each time it is asked. What the Wayland tests do on it: place
// windows, send sway commands, type keys into the focused window, take screenshots, stop and start
// the portal's backend.
#pragma once

#include "Support/ChildProcess.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::testing::WaylandSession {

constexpr std::uint32_t background = 0x336699;

// Why the session is not there; empty when it is.
[[nodiscard]] std::string missing();
// The value of one of the session's OSTREL_TEST_WAYLAND_* variables; empty when unset.
[[nodiscard]] std::string variable(const char* name);
[[nodiscard]] std::string bus();
// WAYLAND_DISPLAY, XDG_RUNTIME_DIR and DBUS_SESSION_BUS_ADDRESS of a program started in the session.
[[nodiscard]] std::map<std::string, std::string> environment();
// One sway command; true when sway carried it out.
[[nodiscard]] bool sway(const std::vector<std::string>& command);
// A terminal of one colour running `command`, floated by sway to where the test wants it as soon as
// it maps (a rule set before it opens, so its first picture is already in place); null when sway
// refused the rule.
[[nodiscard]] std::unique_ptr<ChildProcess> placeWindow(const std::string& appID, std::uint32_t colour,
    const std::vector<std::string>& command, int x, int y, int width, int height);
// A terminal that keeps writing: the desktop sends pictures only when the screen changes.
[[nodiscard]] std::unique_ptr<ChildProcess> keepScreenMoving();
// scripts/test-services with `command` (stop-portal-backend, start-portal-backend); true when it
// succeeded.
[[nodiscard]] bool services(const std::string& command);
// The process that holds the bus name of the session's portal frontend (xdg-desktop-portal), for
// a test that stops it as a hung portal is; 0 when it is not known.
[[nodiscard]] int portalFrontend();
// Keys typed into the focused window through a virtual keyboard of their own, such as a chord
// {"ctrl", "shift"} + "r"; true when they were sent.
[[nodiscard]] bool typeChord(const std::vector<std::string>& modifiers, const std::string& key);
// The whole screen as the desktop shows it, saved as a PNG; true when it was taken.
[[nodiscard]] bool screenshot(const std::filesystem::path& file);
// How often the desktop's chooser has been asked since the session started.
[[nodiscard]] int chooserAsks();

} // namespace ostrel::testing::WaylandSession
