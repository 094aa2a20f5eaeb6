#include "ProcessChildren.hpp"

#include "TestHome.hpp"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace ostrel::testing {

std::vector<pid_t> childrenWith(pid_t parent, const std::string& needle)
{
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = readText(entry.path() / "stat");
        std::string command = readText(entry.path() / "cmdline");
        const auto closing = stat.rfind(')');
        if (closing == std::string::npos)
            continue; // the process ended while it was read
        std::istringstream fields(stat.substr(closing + 2));
        std::string state;
        pid_t owner = 0;
        fields >> state >> owner;
        std::replace(command.begin(), command.end(), '\0', ' ');
        if (owner == parent && state != "Z" && command.find(needle) != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

} // namespace ostrel::testing
