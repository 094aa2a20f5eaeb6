/*
 * Compares the path with the home folder as text, without a look at the disk, so a link that leads
 * into the home folder is not abbreviated.
 */
#include "Support/HomeDisplay.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace ostrel {

namespace {

std::string_view withoutTrailingSlashes(std::string_view home)
{
    // Stops at one character, so "/" stays "/" and is recognised by the caller.
    while (home.size() > 1 && home.back() == '/')
        home.remove_suffix(1);
    return home;
}

std::string userHome()
{
    // An empty HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

} // namespace

std::string HomeDisplay::abbreviated(std::string_view path, std::string_view home)
{
    home = withoutTrailingSlashes(home);
    if (home.empty() || home == "/" || !path.starts_with(home))
        return std::string(path);
    const std::string_view rest = path.substr(home.size());
    if (rest.empty())
        return "~";
    // The match ended in the middle of a folder name, so the path is not below home.
    if (rest.front() != '/')
        return std::string(path);
    return std::string("~").append(rest);
}

std::string HomeDisplay::abbreviated(std::string_view path)
{
    return abbreviated(path, userHome());
}

} // namespace ostrel
