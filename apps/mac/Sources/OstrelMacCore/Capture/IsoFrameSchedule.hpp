// The frame pacing of the per-source video files and of the extra feeds: at most one frame per
// interval of 1/rate s on a grid that starts with the first accepted frame (with 1/600 s of
// tolerance, applied by the callers), while a source slower than the rate keeps every frame.
// Plain value; any thread.
#pragma once

#include "Platform/Media/MediaTime.hpp"

#include <optional>

namespace ostrel {

struct IsoFrameSchedule {
    // The tolerance a frame may come early by and still pass.
    [[nodiscard]] static MediaTime tolerance() { return {1, 600}; }

    int framesPerSecond = 1;
    std::optional<MediaTime> nextDue;

    // Whether a frame at `time` passes the schedule; when it does, nextDue moves on.
    [[nodiscard]] bool admit(MediaTime time);

    // The first point of the grid previous + j/rate after `after` plus the tolerance (a frame just
    // before a grid point stands for it); after + 1/rate without a previous deadline. A rate below
    // 1 counts as 1.
    [[nodiscard]] static MediaTime deadline(MediaTime after, std::optional<MediaTime> previous, int framesPerSecond);

    bool operator==(const IsoFrameSchedule&) const = default;
};

} // namespace ostrel
