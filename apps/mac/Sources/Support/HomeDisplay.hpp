// Paths shown to people with the user's home folder written as "~", as a shell would: the home
// folder itself reads "~", a path below it "~/" and the rest. Only a whole folder name matches, so
// "/home/alice" stays whole for home "/home/al". Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::HomeDisplay {

// The path with `home` abbreviated; unchanged when home is empty or "/", or the path is not home or
// below it. A trailing "/" on home is ignored.
[[nodiscard]] std::string abbreviated(std::string_view path, std::string_view home);

// The same with the user's home folder ($HOME, else the password database).
[[nodiscard]] std::string abbreviated(std::string_view path);

} // namespace ostrel::HomeDisplay
