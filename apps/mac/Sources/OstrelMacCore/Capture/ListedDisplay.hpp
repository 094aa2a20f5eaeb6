// A display as the source board lists it.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel {

struct ListedDisplay {
    std::uint32_t displayID = 0;
    std::string stableKey; // the same when the display is reconnected; may be empty
    bool operator==(const ListedDisplay&) const = default;
};

} // namespace ostrel
