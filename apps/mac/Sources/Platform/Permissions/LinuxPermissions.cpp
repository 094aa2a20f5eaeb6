#include "Platform/Permissions/LinuxPermissions.hpp"

#include "Platform/X11/XcbConnection.hpp"

#include <unistd.h>

#include <system_error>

namespace ostrel {

LinuxPermissions::LinuxPermissions(std::filesystem::path devices, std::map<std::string, std::string> environment)
    : m_devices(std::move(devices))
    , m_environment(std::move(environment))
{
}

AccessStates LinuxPermissions::states()
{
    const AccessState x11 = display();
    return AccessStates{x11, nodes(m_devices, "video"), microphone(), x11, x11};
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
