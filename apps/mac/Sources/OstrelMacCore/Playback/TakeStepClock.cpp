/*
 * Remembers where the last frame step began and where it went, and picks the base for the next
 * step from how the player's observed time relates to those two. advance() runs note() first, so a
 * pair made stale by some other move is dropped before a base is chosen.
 */
#include "Playback/TakeStepClock.hpp"

#include "Playback/TakeFrame.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

bool storedTimesUsable(const TakeStepClock& clock, double observed)
{
    return clock.anchor && clock.stepped && std::isfinite(observed) && std::isfinite(*clock.anchor) && std::isfinite(*clock.stepped);
}

bool onTheWay(const TakeStepClock& clock, double observed)
{
    const double low = std::min(*clock.anchor, *clock.stepped) - TakeStepClock::slop;
    const double high = std::max(*clock.anchor, *clock.stepped) + TakeStepClock::slop;
    return observed >= low && observed <= high;
}

} // namespace

void TakeStepClock::note(double observed)
{
    if (!storedTimesUsable(*this, observed))
        return;
    if (std::fabs(observed - *stepped) < slop) {
        reachedTarget = true;
        return;
    }
    // With anchor 1.0 and target 1.04, an observed 1.02 keeps the pair before arrival but drops it
    // afterwards.
    if (!reachedTarget && onTheWay(*this, observed))
        return;
    anchor.reset();
    stepped.reset();
    reachedTarget = false;
}

double TakeStepClock::advance(double observed, double duration, double interval, bool forward)
{
    note(observed);
    double base = 0;
    if (!storedTimesUsable(*this, observed)) {
        base = std::isfinite(observed) ? observed : 0;
        anchor = base;
    } else if (std::fabs(observed - *stepped) < slop) {
        base = *stepped;
        anchor = *stepped;
    } else if (reachedTarget || !onTheWay(*this, observed)) {
        base = observed;
        anchor = observed;
    } else {
        // The anchor stays at the first step's start, so the player's old time still counts as on
        // the way after several quick presses.
        base = *stepped;
    }
    const double result = TakeFrame::step(base, duration, interval, forward);
    stepped = result;
    reachedTarget = false;
    return result;
}

} // namespace ostrel
