// A running application that owns shareable windows, and a window paired with its owner's name.
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel {

struct RunningApp {
    std::int32_t processID = 0;
    std::string name; // as reported, not trimmed
    bool operator==(const RunningApp&) const = default;
};

struct WindowOwner {
    std::uint32_t windowID = 0;
    std::string appName;
    bool operator==(const WindowOwner&) const = default;
};

} // namespace ostrel
