// A display as the source board lists it. Origin and size in points (X pixels on Linux), rounded.
// Plain value; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel {

struct ListedDisplay {
    std::uint32_t displayID = 0;
    std::int64_t originX = 0;
    std::int64_t originY = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::string systemName; // as the system names the display, unchanged
    // DisplayKey::stable of the display: the same when the display is reconnected. Custom display
    // names are stored under it.
    std::string stableKey;

    [[nodiscard]] std::uint32_t id() const { return displayID; }
    bool operator==(const ListedDisplay&) const = default;
};

} // namespace ostrel
