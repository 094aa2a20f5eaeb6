// Where the pictures of one video track go in its file: on the slots of the track's frame rate,
// counted from its first picture.
//
// A reader strict about timestamps counts a track's pictures in ticks of the rate it finds in the
// file and refuses two in one tick. Pictures stamped at their own capture times make two wherever
// one came more than half a frame late and the next on time, though their times still rise. On the
// grid each picture takes the slot it falls in (one a tenth of a slot early counts as on time), or
// the slot after the one the picture before it took: it moves by less than a slot either way, and
// a late picture never pushes the ones on time after it. A picture that would lie more than a slot
// after its own time (pictures closer together than the rate) is left out where the track may lose
// it, so the track never drifts from its sound; one that comes at or before the one before it is
// always left out. Plain value; one thread.
#pragma once

#include "Platform/Media/MediaTime.hpp"

#include <cstdint>
#include <optional>

namespace ostrel {

class FrameGrid {
public:
    // What becomes of a picture the slots after its time are too crowded for: left out (a picture
    // not encoded yet), or placed in the next free slot all the same (a compressed one, which the
    // pictures after it may refer to).
    enum class Crowded { leftOut, placedLater };

    // `step` is one slot, 1/rate; a step that is not a positive number leaves every time as it is.
    FrameGrid(MediaTime step, Crowded crowded);

    // The time the picture at `time` is written at, or none when it is left out. Changes nothing:
    // take() keeps the answer once the picture is in the track.
    [[nodiscard]] std::optional<MediaTime> place(MediaTime time) const;
    // Records the picture at `time`, placed at `placed`, as the track's last one.
    void take(MediaTime time, MediaTime placed);

private:
    [[nodiscard]] std::int64_t slotOf(MediaTime time) const;

    MediaTime m_step;
    Crowded m_crowded;
    std::optional<MediaTime> m_first;
    std::optional<MediaTime> m_lastTime;
    std::int64_t m_lastSlot = 0;
};

} // namespace ostrel
