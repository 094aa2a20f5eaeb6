// The built-in default address of the share service, used when a library share is given a blank
// address and when a queued row carries no base. No address is built in: the build sets one with
// the CMake cache variable OSTREL_SHARE_BASE (empty by default), and the environment variable of
// the same name, when set and not empty, overrides it. With neither, a share without an address
// fails with "a Ostrel base URL is required". Any thread.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::ShareDefaults {

// The address in effect for this process, trimmed; empty when neither sets one.
[[nodiscard]] std::string defaultBase();
// `environment` is the variable's value (null when unset), `builtIn` the build's setting.
[[nodiscard]] std::string defaultBase(const char* environment, std::string_view builtIn);

} // namespace ostrel::ShareDefaults
