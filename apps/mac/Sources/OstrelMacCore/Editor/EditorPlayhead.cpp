/*
 * Converts between the player's fractional seconds and the whole milliseconds the editor counts
 * in, and decides whether a seek has arrived and whether a reload should move the playhead. The
 * functions keep no state: the caller remembers the last stored playhead and passes it back in.
 */
#include "Editor/EditorPlayhead.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel {

std::uint64_t EditorPlayhead::ms(double seconds, std::uint64_t durationMs)
{
    if (!std::isfinite(seconds) || !(seconds > 0))
        return 0;
    const double rounded = std::round(seconds * 1000);
    // Casting a double of 2^64 or more to a 64-bit integer is undefined, so such values are capped
    // first.
    const auto value = rounded >= 18446744073709551616.0 ? std::numeric_limits<std::uint64_t>::max()
                                                         : static_cast<std::uint64_t>(rounded);
    return durationMs == 0 ? value : std::min(value, durationMs);
}

double EditorPlayhead::seconds(std::uint64_t ms)
{
    return static_cast<double>(ms) / 1000;
}

bool EditorPlayhead::landed(std::uint64_t observedMs, std::uint64_t targetMs, std::uint64_t tolerance)
{
    // The smaller is taken from the larger because an unsigned difference would wrap: 990 observed
    // for 1000 is 10 away.
    const auto away = observedMs > targetMs ? observedMs - targetMs : targetMs - observedMs;
    return away <= tolerance;
}

EditorPlayhead::AfterReload EditorPlayhead::afterReload(std::uint64_t shownMs, std::uint64_t storedMs,
    std::optional<std::uint64_t> lastStoredMs)
{
    // With 5000 stored at both reloads and 7000 shown, the playhead stays at 7000; a first reload
    // has no last value and takes the stored one.
    if (lastStoredMs && *lastStoredMs == storedMs)
        return {shownMs, false};
    return {storedMs, storedMs != shownMs};
}

} // namespace ostrel
