/*
 * Holds a sought time over the player's stale reports until the player arrives or the pin expires.
 */
#include "Editor/PlayheadPin.hpp"

#include "Editor/EditorPlayhead.hpp"

namespace ostrel {

void PlayheadPin::hold(std::uint64_t ms, std::chrono::steady_clock::time_point now)
{
    targetMs = ms;
    heldAt = now;
}

void PlayheadPin::release()
{
    targetMs.reset();
    heldAt.reset();
}

std::uint64_t PlayheadPin::shown(std::uint64_t observedMs, std::chrono::steady_clock::time_point now)
{
    if (!targetMs)
        return observedMs;
    const auto limit = std::chrono::duration<double>(EditorPlayhead::pinLimit);
    // Held at 5000, a report of 1200 still shows 5000; a report of 4990 lets go and shows 4990.
    if (heldAt && now - *heldAt <= limit && !EditorPlayhead::landed(observedMs, *targetMs, EditorPlayhead::landing))
        return *targetMs;
    release();
    return observedMs;
}

} // namespace ostrel
