/*
 * Rounds picture times to slots of a fixed step in integer arithmetic. place() answers from the
 * first time, last time and last slot, and take() must follow for each picture kept, since it is
 * what moves them on.
 */
#include "Platform/Media/FrameGrid.hpp"

#include <algorithm>
#include <limits>

namespace ostrel {

__extension__ typedef __int128 Wide;

FrameGrid::FrameGrid(MediaTime step, Crowded crowded)
    : m_step(step.isNumeric() && step > MediaTime::zero() ? step : MediaTime::invalid()), m_crowded(crowded)
{
}

std::int64_t FrameGrid::slotOf(MediaTime time) const
{
    // floor((time − first) / step + 1/10), exactly: the slot the picture falls in, a picture a tenth
    // of a slot early counted as on time.
    const MediaTime offset = time - *m_first;
    if (!offset.isNumeric())
        return offset.isNegativeInfinity() ? std::numeric_limits<std::int64_t>::min() / 2 : m_lastSlot + 2;
    // Both sides carry a factor of 10 so the tenth can be added in integers. With a step of 1/10
    // s, an offset of 90/1000 gives (9000 + 1000) / 10000, slot 1, while 89/1000 gives slot 0.
    const Wide denominator = static_cast<Wide>(offset.timescale) * m_step.value * 10;
    const Wide numerator = static_cast<Wide>(offset.value) * m_step.timescale * 10 + denominator / 10;
    Wide slots = numerator / denominator;
    // Integer division truncates towards zero, so a negative remainder takes one more step down to
    // make a floor.
    if (numerator % denominator < 0)
        --slots;
    return static_cast<std::int64_t>(std::clamp<Wide>(slots, std::numeric_limits<std::int64_t>::min() / 2,
        std::numeric_limits<std::int64_t>::max() / 2));
}

std::optional<MediaTime> FrameGrid::place(MediaTime time) const
{
    if (!time.isNumeric())
        return std::nullopt;
    if (m_lastTime && time <= *m_lastTime)
        return std::nullopt;
    if (!m_step.isNumeric() || !m_first)
        return time;
    const std::int64_t own = slotOf(time);
    const std::int64_t slot = std::max(own, m_lastSlot + 1);
    // With slot 5 taken, a picture of slot 5 moves to 6, but one of slot 4 would land two slots on
    // and is left out.
    if (slot > own + 1 && m_crowded == Crowded::leftOut)
        return std::nullopt;
    return *m_first + m_step * slot;
}

void FrameGrid::take(MediaTime time, MediaTime placed)
{
    m_lastTime = time;
    if (!m_step.isNumeric())
        return;
    if (!m_first) {
        m_first = placed;
        m_lastSlot = 0;
        return;
    }
    m_lastSlot = slotOf(placed);
}

} // namespace ostrel
