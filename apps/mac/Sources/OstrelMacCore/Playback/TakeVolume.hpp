// The transport's volume in twentieths, the mute toggle and the full-screen rules. Pure; main thread.
#pragma once

#include <string_view>

namespace ostrel {

namespace TakeVolume {

inline constexpr float full = 1.0f;
inline constexpr int divisions = 20;
inline constexpr std::string_view label = "Volume";

// Snapped to twentieths (halves up), within 0…1; full for a level that is not finite.
[[nodiscard]] float level(double requested);

} // namespace TakeVolume

namespace TakeMute {

// "Unmute" while silenced, else "Mute".
[[nodiscard]] std::string_view label(bool silenced);
[[nodiscard]] bool toggled(bool silenced);
// What the player plays at: 0 while silenced, else the snapped level.
[[nodiscard]] float heard(double level, bool silenced);

} // namespace TakeMute

namespace TakeFullscreen {

inline constexpr std::string_view label = "Fullscreen";
inline constexpr int escapeKeyCode = 53;

// Level, mute and rate carry over unchanged into and out of full screen.
struct State {
    float level = 1;
    bool silenced = false;
    float rate = 0;
    bool operator==(const State&) const = default;
};

// Escape alone, while in full screen.
[[nodiscard]] bool leaves(bool inFullScreen, int keyCode, bool command, bool control, bool shift, bool option);
[[nodiscard]] inline State kept(const State& state) { return state; }

} // namespace TakeFullscreen
} // namespace ostrel
