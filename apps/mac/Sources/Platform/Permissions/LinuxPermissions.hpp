// Permission states read from the machine: the X display for screen, keys and pointer; the
// video device nodes for the camera; the sound server's socket, else the capture device nodes,
// for the microphone. `root` lets tests point the device folders elsewhere.
#pragma once

#include "Platform/Permissions/Permissions.hpp"

#include <filesystem>
#include <map>
#include <string>

namespace ostrel {

class LinuxPermissions final : public Permissions {
public:
    // `environment` holds DISPLAY, PULSE_SERVER and XDG_RUNTIME_DIR as the process sees them.
    LinuxPermissions(std::filesystem::path devices, std::map<std::string, std::string> environment);
    AccessStates states() override;

    // The states of the device nodes in `folder` whose names start with `prefix`: unsupported
    // when there is none, granted when one can be opened for reading and writing, else denied.
    [[nodiscard]] static AccessState nodes(const std::filesystem::path& folder, std::string_view prefix);

private:
    AccessState display() const;
    AccessState microphone() const;

    std::filesystem::path m_devices;
    std::map<std::string, std::string> m_environment;
};

} // namespace ostrel
