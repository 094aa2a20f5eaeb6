// The workspace through the desktop's own programs: dbus-send to the session's file manager, and
// xdg-open for a folder or a web page. Every program starts through the studio's launcher with an
// argument vector, so no path or address reaches a shell.
#pragma once

#include "Platform/Workspace/Workspace.hpp"

#include <map>
#include <string>
#include <vector>

namespace ostrel {

class DesktopWorkspace : public Workspace {
public:
    // The environment that decides the session bus and the search path; the process's own by default.
    DesktopWorkspace();
    explicit DesktopWorkspace(std::map<std::string, std::string> environment);

    [[nodiscard]] std::optional<std::string> reveal(const std::filesystem::path& file) override;
    [[nodiscard]] std::optional<std::string> openURL(const std::string& url) override;

    // True for an http:// or https:// address (the scheme in any letter case) with something after it.
    [[nodiscard]] static bool isWebAddress(const std::string& url);

private:
    // Runs a program found on the search path; none when it exited 0.
    [[nodiscard]] std::optional<std::string> run(const std::string& name, std::vector<std::string> arguments) const;

    std::map<std::string, std::string> m_environment;
};

} // namespace ostrel
