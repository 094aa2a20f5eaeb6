#include "Capture/SourceBoard.hpp"

#include "Project/LegacyPaths.hpp"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace ostrel {

static std::filesystem::path userHome()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::filesystem::path SourceBoard::defaultHome()
{
    std::map<std::string, std::string> environment;
    if (const char* value = std::getenv("OSTREL_HOME"))
        environment.emplace("OSTREL_HOME", value);
    return LegacyPaths::homeFolder(environment, userHome());
}

} // namespace ostrel
