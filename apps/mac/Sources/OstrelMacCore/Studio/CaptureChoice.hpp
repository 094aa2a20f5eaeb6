// The presenter's capture choice: what the screen source shows (a picked display, a picked window,
// or the automatic display pick) and what stays out of it. Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

    Picture picture;
    // Applications left out of the picture, in the board's order; matched trimmed and ignoring case.
    std::vector<std::string> hiddenAppNames;
    bool systemAudio = false;
    // Leave this application's own windows out of the picture.
    bool hidesSelf = true;
    // While private windows (password managers, the keychain) are hidden from the window picker,
    // their applications also stay out of a display capture, so picking the whole screen does not
    // show what the picker withholds.
    bool hidesPrivateWindows = false;

    bool operator==(const CaptureChoice&) const = default;
};

} // namespace ostrel
