#include "Capture/IsoFrameSchedule.hpp"

#include <algorithm>

namespace ostrel {

__extension__ typedef __int128 Wide;

bool IsoFrameSchedule::admit(MediaTime time)
{
    if (nextDue && time < *nextDue - tolerance())
        return false;
    nextDue = deadline(time, nextDue, framesPerSecond);
    return true;
}

MediaTime IsoFrameSchedule::deadline(MediaTime after, std::optional<MediaTime> previous, int framesPerSecond)
{
    const int rate = std::max(1, framesPerSecond);
    const MediaTime step{1, rate};
    if (!previous)
        return after + step;
    // A frame within the tolerance before a grid point is taken as at that point: the deadline
    // after it is the next one. Counted from the frame's own time, a second frame a moment later
    // would pass in the same interval, and a per-source file would hold more frames than slots.
    const MediaTime reached = after + tolerance();
    if (*previous + step > reached)
        return *previous + step;
    // Whole steps between the previous deadline and the frame, exactly: (t − p) × rate.
    const MediaTime behind = reached - *previous;
    std::int64_t whole = 0;
    if (behind.isNumeric())
        whole = static_cast<std::int64_t>(static_cast<Wide>(behind.value) * rate / behind.timescale);
    const std::int64_t multiple = whole < 2 ? 2 : std::min<std::int64_t>(whole, 5'000'000) + 1;
    MediaTime candidate = *previous + step * multiple;
    for (int extra = 0; extra < 4 && candidate <= reached; ++extra)
        candidate = candidate + step;
    return candidate;
}

} // namespace ostrel
