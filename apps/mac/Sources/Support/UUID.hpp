// Random identifiers: window identifiers, temporary file names, request ids.
#pragma once

#include <string>

namespace ostrel {

// A random (version 4) UUID in upper-case canonical form, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
// Safe from any thread.
[[nodiscard]] std::string makeUUID();

// True when `text` is a UUID in canonical form, in either case.
[[nodiscard]] bool isUUID(std::string_view text);

} // namespace ostrel
