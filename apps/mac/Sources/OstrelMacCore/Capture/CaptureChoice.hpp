// The presenter's capture choice. Picture: what the screen source shows — a picked display, a
// picked window, or the automatic display pick. Plain values; any thread.
#pragma once

#include <cstdint>

namespace ostrel {

struct CaptureChoice {
    struct Picture {
        enum class Kind { display, window, automatic };

        Kind kind = Kind::automatic;
        std::uint32_t id = 0; // the display or window id; 0 for the automatic pick

        [[nodiscard]] static Picture display(std::uint32_t displayID) { return {Kind::display, displayID}; }
        [[nodiscard]] static Picture window(std::uint32_t windowID) { return {Kind::window, windowID}; }
        [[nodiscard]] static Picture automatic() { return {Kind::automatic, 0}; }

        bool operator==(const Picture&) const = default;
    };
};

} // namespace ostrel
