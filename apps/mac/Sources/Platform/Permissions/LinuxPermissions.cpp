#include "Platform/Permissions/LinuxPermissions.hpp"

#include "Platform/InputState/EvdevPointers.hpp"
#include "Platform/Portal/PortalProperties.hpp"
#include "Platform/ScreenCapture/DesktopSession.hpp"
#include "Platform/X11/XcbConnection.hpp"

#include <unistd.h>

#include <optional>
#include <system_error>

namespace ostrel {

namespace {

const char* variable(const std::map<std::string, std::string>& environment, const char* name)
{
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
}

} // namespace

LinuxPermissions::LinuxPermissions(std::filesystem::path devices, std::map<std::string, std::string> environment,
    std::filesystem::path sys)
    : m_devices(std::move(devices))
    , m_sys(std::move(sys))
    , m_environment(std::move(environment))
{
    // Asked at once, so the answer is in by the first reading.
    if (wayland()) {
        if (const std::optional<std::string> bus = sessionBus())
            askPortal(*bus);
    }
}

LinuxPermissions::~LinuxPermissions() = default;

void LinuxPermissions::askPortal(const std::string& bus)
{
    if (!m_portal)
        m_portal = std::make_unique<PortalProperties>(bus,
            std::vector<PortalProperties::Asked> {
                {"org.freedesktop.portal.ScreenCast", "version"}, {"org.freedesktop.portal.GlobalShortcuts", "version"}});
}

AccessStates LinuxPermissions::states()
{
    if (wayland())
        return waylandStates();
    const AccessState x11 = display();
    return AccessStates{x11, nodes(m_devices, "video"), microphone(), x11, x11};
}

bool LinuxPermissions::wayland() const
{
    return desktopSessionKind(variable(m_environment, "WAYLAND_DISPLAY"), variable(m_environment, "XDG_SESSION_TYPE"))
        == DesktopSessionKind::wayland;
}

// Linux asks for nothing here either: what the desktop portal offers is granted (the desktop asks
// the person itself when the screen is first shared), and what it lacks is unsupported. Clicks
// need a pointer position that the desktop does not give, so their row is unsupported, with what
// is missing in `clicks`. A portal that has not answered within a moment leaves its rows not
// determined, and says so; a reading may run on the window's thread (the preview's start), which
// must not wait out the portal's call time-outs.
AccessStates LinuxPermissions::waylandStates()
{
    // A running portal answers within milliseconds.
    constexpr std::chrono::milliseconds answerWait {250};
    PortalProperties::Answer answer {true, {std::nullopt, std::nullopt}};
    if (const std::optional<std::string> bus = sessionBus()) {
        const std::lock_guard lock(m_portalMutex);
        askPortal(*bus);
        answer = m_portal->get(answerWait);
    }
    const auto offers = [&answer](std::size_t index) {
        if (!answer.answered)
            return AccessState::notDetermined;
        return answer.values[index] ? AccessState::granted : AccessState::unsupported;
    };
    AccessStates states;
    states.screen = offers(0);
    states.camera = nodes(m_devices, "video");
    states.microphone = microphone();
    states.accessibility = AccessState::unsupported;
    states.input = offers(1);
    states.clicks = clickSources(m_devices, m_sys);
    states.desktopUnanswered = !answer.answered;
    return states;
}

// The bus the environment names, else the one a session keeps in its runtime folder.
std::optional<std::string> LinuxPermissions::sessionBus() const
{
    if (const char* bus = variable(m_environment, "DBUS_SESSION_BUS_ADDRESS"); bus && *bus)
        return bus;
    const char* runtime = variable(m_environment, "XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return std::nullopt;
    const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
    std::error_code error;
    if (!std::filesystem::exists(socket, error))
        return std::nullopt;
    return "unix:path=" + socket.string();
}

ClickSources LinuxPermissions::clickSources(const std::filesystem::path& devices, const std::filesystem::path& sys)
{
    const std::vector<PointerNode> pointers = EvdevPointers::list(devices, sys);
    if (pointers.empty())
        return {ClickSources::Buttons::absent, {}};
    for (const PointerNode& pointer : pointers) {
        if (pointer.readable)
            return {ClickSources::Buttons::readable, {}};
    }
    return {ClickSources::Buttons::unreadable, pointers.front().group};
}

AccessState LinuxPermissions::nodes(const std::filesystem::path& folder, std::string_view prefix)
{
    std::error_code error;
    bool any = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.path().filename().string().starts_with(prefix))
            continue;
        any = true;
        if (::access(entry.path().c_str(), R_OK | W_OK) == 0)
            return AccessState::granted;
    }
    return any ? AccessState::denied : AccessState::unsupported;
}

AccessState LinuxPermissions::display() const
{
    const auto found = m_environment.find("DISPLAY");
    if (found == m_environment.end() || found->second.empty())
        return AccessState::unsupported;
    return XcbConnection::open(found->second) ? AccessState::granted : AccessState::unsupported;
}

AccessState LinuxPermissions::microphone() const
{
    std::filesystem::path socket;
    if (const auto server = m_environment.find("PULSE_SERVER");
        server != m_environment.end() && server->second.starts_with("unix:"))
        socket = server->second.substr(5);
    else if (const auto runtime = m_environment.find("XDG_RUNTIME_DIR"); runtime != m_environment.end())
        socket = std::filesystem::path(runtime->second) / "pulse" / "native";
    if (!socket.empty()) {
        std::error_code error;
        if (std::filesystem::exists(socket, error))
            return ::access(socket.c_str(), R_OK | W_OK) == 0 ? AccessState::granted : AccessState::denied;
    }
    return nodes(m_devices / "snd", "pcm");
}

} // namespace ostrel
