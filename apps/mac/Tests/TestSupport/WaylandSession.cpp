/*
 * Drives a headless sway session from tests by running command line tools and judging them mostly
 * by exit status. The session is described by OSTREL_TEST_WAYLAND_* variables, which are read
 * again on each use, so nothing is cached here. missing() tells whether the session is there and
 * is the thing to ask first, as the other calls do not check it. Most calls block until their tool
 * ends; placed windows instead return the running process to the caller.
 */
#include "WaylandSession.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace ostrel::testing {

// An unset variable becomes an empty text, since building a std::string from a null pointer is
// undefined.
std::string WaylandSession::variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string WaylandSession::missing()
{
    // Comes before the bus check, so a session that was asked for and failed reports its own cause
    // and not the hint on how to request one.
    const std::string failure = variable("OSTREL_TEST_WAYLAND_FAILURE");
    if (!failure.empty())
        return "The headless Wayland session could not start: " + failure;
    if (bus().empty())
        return "needs the Wayland session of scripts/test-services (OSTREL_TEST_WAYLAND=1)";
    return {};
}

std::string WaylandSession::bus()
{
    return variable("OSTREL_TEST_WAYLAND_BUS");
}

std::map<std::string, std::string> WaylandSession::environment()
{
    return {{"WAYLAND_DISPLAY", variable("OSTREL_TEST_WAYLAND_DISPLAY")},
        {"XDG_RUNTIME_DIR", variable("OSTREL_TEST_WAYLAND_RUNTIME_DIR")}, {"DBUS_SESSION_BUS_ADDRESS", bus()}};
}

bool WaylandSession::sway(const std::vector<std::string>& command)
{
    ProcessOptions options;
    options.program = "/usr/bin/swaymsg";
    options.arguments = {"-s", variable("OSTREL_TEST_WAYLAND_SWAYSOCK")};
    options.arguments.insert(options.arguments.end(), command.begin(), command.end());
    return ChildProcess::launch(std::move(options))->wait().status == 0;
}

std::unique_ptr<ChildProcess> WaylandSession::placeWindow(const std::string& appID, std::uint32_t colour,
    const std::vector<std::string>& command, int x, int y, int width, int height)
{
    const std::string placement = "floating enable, resize set " + std::to_string(width) + " " + std::to_string(height)
        + ", move position " + std::to_string(x) + " " + std::to_string(y);
    // Sway keeps every rule for the session's life, and a second rule for the same app id left the
    // window where sway centres it: each window gets an app id, and so a rule, of its own.
    static std::atomic<int> placed = 0;
    // The process id keeps test programs that share a session apart, the counter keeps windows
    // within one program apart: "ostrel-ticker-4321-1", then "ostrel-ticker-4321-2".
    const std::string ownID = appID + "-" + std::to_string(::getpid()) + "-" + std::to_string(++placed);
    // The rule must be in place before foot starts, because sway applies for_window rules as a
    // window appears.
    if (!sway({"for_window [app_id=\"" + ownID + "\"] \"" + placement + "\""}))
        return nullptr;
    // Room for six digits and the NUL; the padding matters, as 0x0000ff has to come out as
    // "0000ff".
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06x", colour);
    ProcessOptions options;
    options.program = "/usr/bin/foot";
    options.arguments = {"--app-id=" + ownID, "-o", std::string("colors.background=") + hex};
    // These come after foot's own options, because foot runs what follows them as the program in
    // the terminal.
    options.arguments.insert(options.arguments.end(), command.begin(), command.end());
    options.environment = environment();
    // Keeps programs in the terminal from finding an X display inherited from the test's
    // environment.
    options.removedEnvironment = {"DISPLAY"};
    options.discardOutput = true;
    return ChildProcess::launch(std::move(options));
}

// A dot every 50 ms changes the picture up to about twenty times a second. The result is null when
// sway refuses the placement rule.
std::unique_ptr<ChildProcess> WaylandSession::keepScreenMoving()
{
    return placeWindow("ostrel-ticker", 0x000000, {"sh", "-c", "while :; do printf .; sleep 0.05; done"}, 1500, 850,
        300, 150);
}

bool WaylandSession::services(const std::string& command)
{
    ProcessOptions options;
    options.program = std::filesystem::path(OSTREL_SOURCE_DIR) / "scripts" / "test-services";
    options.arguments = {command};
    return ChildProcess::launch(std::move(options))->wait().status == 0;
}

// Asked of the bus rather than read from the pid the services noted: a frontend the bus started
// on a call that came before the noted one had the name keeps it, and the noted one ends.
int WaylandSession::portalFrontend()
{
    ProcessOptions options;
    options.program = "/usr/bin/gdbus";
    options.arguments = {"call", "--address", bus(), "--dest", "org.freedesktop.DBus", "--object-path",
        "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID",
        "org.freedesktop.portal.Desktop"};
    const auto asked = ChildProcess::launch(std::move(options));
    // gdbus fails when nobody owns the portal's name, so 0 stands for no frontend.
    if (asked->wait().status != 0)
        return 0;
    // "(uint32 1234,)"
    int pid = 0;
    // sscanf counts conversions, so anything but 1 means the answer had another form and gives 0
    // as well.
    return std::sscanf(asked->standardOutput().c_str(), "(uint32 %d,)", &pid) == 1 ? pid : 0;
}

// Modifiers are released in the reverse of the order they were pressed: ctrl and shift with p
// becomes -M ctrl -M shift -k p -m shift -m ctrl.
bool WaylandSession::typeChord(const std::vector<std::string>& modifiers, const std::string& key)
{
    ProcessOptions options;
    options.program = "/usr/bin/wtype";
    // A new virtual keyboard reaches the focused window a moment after it appears.
    options.arguments = {"-s", "300"};
    for (const std::string& modifier : modifiers)
        options.arguments.insert(options.arguments.end(), {"-M", modifier});
    options.arguments.insert(options.arguments.end(), {"-k", key});
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
        options.arguments.insert(options.arguments.end(), {"-m", *modifier});
    // Holds the virtual keyboard for another 100 ms after the last release, before wtype exits and
    // it disappears.
    options.arguments.insert(options.arguments.end(), {"-s", "100"});
    options.environment = environment();
    return ChildProcess::launch(std::move(options))->wait().status == 0;
}

bool WaylandSession::screenshot(const std::filesystem::path& file)
{
    // grim does not create the folder it writes to.
    std::filesystem::create_directories(file.parent_path());
    ProcessOptions options;
    options.program = "/usr/bin/grim";
    options.arguments = {file.string()};
    options.environment = environment();
    return ChildProcess::launch(std::move(options))->wait().status == 0;
}

// Counts only lines that are exactly "asked". A log that cannot be opened gives 0, because the
// first getline already fails.
int WaylandSession::chooserAsks()
{
    std::ifstream log(variable("OSTREL_TEST_WAYLAND_CHOOSER_LOG"));
    int asks = 0;
    for (std::string line; std::getline(log, line);)
        asks += line == "asked" ? 1 : 0;
    return asks;
}

} // namespace ostrel::testing
