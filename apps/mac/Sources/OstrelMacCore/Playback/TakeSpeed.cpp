/*
 * Snaps a requested rate to one of the listed speeds and pairs it with a playing flag for each
 * transport action. The actions return a new step and leave the speed they are called on as it
 * was.
 */
#include "Playback/TakeSpeed.hpp"

#include <cmath>

namespace ostrel {

TakeSpeed::TakeSpeed(float rate)
{
    for (const auto candidate : choices) {
        // Storing the candidate, not `rate`, lets title() compare exactly: 1.4995 is kept as 1.5.
        // A NaN matches nothing and ends as 1.
        if (std::fabs(rate - candidate) <= 0.001f) {
            value = candidate;
            return;
        }
    }
    value = 1;
}

bool TakeSpeed::lists(float rate)
{
    for (const auto candidate : choices) {
        if (std::fabs(rate - candidate) <= 0.001f)
            return true;
    }
    return false;
}

std::string TakeSpeed::title() const
{
    if (value == 0.5f)
        return "0.5×";
    if (value == 1.5f)
        return "1.5×";
    if (value == 2.0f)
        return "2×";
    return "1×";
}

TakeSpeedStep TakeSpeed::choosing(float rate, bool playing) const
{
    return {TakeSpeed(rate), playing};
}

TakeSpeedStep TakeSpeed::pressingPlay(bool playing) const
{
    return {*this, !playing};
}

TakeSpeedStep TakeSpeed::pressingSpace(bool playing) const
{
    if (playing)
        return {*this, false};
    return {normal(), true};
}

TakeSpeedStep TakeSpeed::openingLibraryTake(bool beginsPlaying)
{
    return {normal(), beginsPlaying};
}

bool TakeSpeed::reachedEnd(double current, double duration)
{
    // Without `current > 0`, a movie shorter than 1/30 s would be at its end before it starts. For
    // 10 s, the end begins at about 9.967.
    return std::isfinite(current) && current > 0 && std::isfinite(duration) && duration > 0 && current >= duration - 1.0 / 30.0;
}

bool TakeSpeed::reachedEnd(const MediaPlayer& player)
{
    return player.item() != 0 && reachedEnd(player.currentTime(), player.duration());
}

} // namespace ostrel
