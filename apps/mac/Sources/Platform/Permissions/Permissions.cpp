/*
 * Copies six environment variables once, when the object is made, so later changes to the
 * environment go unseen.
 */
#include "Platform/Permissions/Permissions.hpp"

#include "Platform/Permissions/LinuxPermissions.hpp"

#include <cstdlib>

namespace ostrel {

Permissions::~Permissions() = default;

std::unique_ptr<Permissions> Permissions::makeStandard()
{
    std::map<std::string, std::string> environment;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER",
             "XDG_RUNTIME_DIR"}) {
        // An unset variable stays out of the map; one set to an empty string is kept as empty.
        if (const char* value = std::getenv(name))
            environment[name] = value;
    }
    return std::make_unique<LinuxPermissions>("/dev", std::move(environment));
}

} // namespace ostrel
