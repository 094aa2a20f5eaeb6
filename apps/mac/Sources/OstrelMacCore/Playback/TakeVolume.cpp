/*
 * Snaps volume levels to a fixed grid and decides mute and full-screen exits from the values
 * passed in, keeping no state.
 */
#include "Playback/TakeVolume.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

float TakeVolume::level(double requested)
{
    if (!std::isfinite(requested))
        return full;
    // Capped before scaling and rounded on the grid: 0.33 × 20 = 6.6 becomes 7, so the level is
    // 0.35. Negative requests give 0.
    const double steps = requested >= 0 ? std::round(std::min(requested, 1.0) * divisions) : 0;
    return static_cast<float>(std::clamp(steps, 0.0, static_cast<double>(divisions)) / divisions);
}

std::string_view TakeMute::label(bool silenced)
{
    return silenced ? "Unmute" : "Mute";
}

bool TakeMute::toggled(bool silenced)
{
    return !silenced;
}

float TakeMute::heard(double level, bool silenced)
{
    return silenced ? 0.0f : TakeVolume::level(level);
}

bool TakeFullscreen::leaves(bool inFullScreen, int keyCode, bool command, bool control, bool shift, bool option)
{
    return inFullScreen && keyCode == escapeKeyCode && !command && !control && !shift && !option;
}

} // namespace ostrel
