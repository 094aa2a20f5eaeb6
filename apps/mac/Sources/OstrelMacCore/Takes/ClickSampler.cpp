/*
 * Keeps one track per button and compares the bits of each sample with it, so events come from the
 * changes between samples. push() opens a track on a press, follows it while held and passes it to
 * release(), which decides between a drag, a single and a double click; produce() appends the
 * event under the next id. suspend() silences the buttons held at that moment, and finish() closes
 * what is still down. The public methods take the mutex, while release() and produce() expect it
 * to be held already, as locking it again would deadlock.
 */
#include "Takes/ClickSampler.hpp"

#include "Support/Text.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace ostrel {

static constexpr std::int64_t dragDistance = 8;
static constexpr std::int64_t doubleClickDistance = 24;
static constexpr std::uint64_t doubleClickMs = 400;

// The larger of the two axis differences: from (0, 0) to (5, 8) it is 8. Widening to 64 bits
// before subtracting keeps far-apart coordinates from overflowing.
static std::int64_t distance(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    return std::max(std::llabs(std::int64_t(x1) - x0), std::llabs(std::int64_t(y1) - y0));
}

void ClickSampler::produce(std::uint64_t timeMs, std::int32_t x, std::int32_t y, std::uint32_t displayId,
    std::uint8_t button, const char* kind, std::optional<std::string> key)
{
    m_events.push_back({"click-" + std::to_string(m_nextID), timeMs, x, y, displayId, button, kind, std::move(key),
        std::nullopt});
    ++m_nextID;
}

void ClickSampler::push(std::uint64_t timeMs, std::int32_t x, std::int32_t y, std::uint32_t displayId,
    std::uint8_t buttons, bool inside)
{
    const std::scoped_lock lock(m_mutex);
    for (std::uint8_t index = 0; index < m_buttons.size(); ++index) {
        auto& track = m_buttons[index];
        const bool pressed = (buttons >> index) & 1;
        if (pressed && !track.down) {
            // A press outside records no position and only marks the track, so the whole hold
            // stays silent even if the pointer moves inside later.
            if (inside) {
                track.downMs = track.lastMs = timeMs;
                track.downX = track.lastX = x;
                track.downY = track.lastY = y;
                track.displayId = displayId;
            }
            track.down = true;
            track.dragging = false;
            track.startedOutside = !inside;
        } else if (pressed) {
            // Samples outside the area leave the last time and position untouched; a release out
            // there, or finish(), then falls back on the last point inside.
            if (track.startedOutside || !inside)
                continue;
            track.lastMs = timeMs;
            track.lastX = x;
            track.lastY = y;
            if (!track.dragging && distance(track.downX, track.downY, x, y) >= dragDistance) {
                track.dragging = true;
                produce(timeMs, x, y, displayId, index, "drag_start");
            }
        } else if (track.down) {
            if (track.startedOutside) {
                track.down = track.dragging = track.startedOutside = false;
                continue;
            }
            if (inside)
                release(index, timeMs, x, y, displayId);
            else
                release(index, timeMs, track.lastX, track.lastY, track.displayId);
        }
    }
}

void ClickSampler::release(std::uint8_t button, std::uint64_t timeMs, std::int32_t x, std::int32_t y,
    std::uint32_t displayId)
{
    auto& track = m_buttons[button];
    if (!track.down)
        return;
    bool drag = track.dragging;
    // The pointer may cover the drag distance between the last held sample and the release. The
    // start is then added here, so that a drag_end has its drag_start before it.
    if (!drag && distance(track.downX, track.downY, x, y) >= dragDistance) {
        produce(timeMs, x, y, displayId, button, "drag_start");
        drag = true;
    }
    track.down = track.dragging = false;
    if (drag) {
        produce(timeMs, x, y, displayId, button, "drag_end");
        return;
    }
    // Timed from release to release: clicks let go at 1000 and 1400 ms make a double, at 1000 and
    // 1401 ms two singles. A double is remembered like a single, so a quick third click counts as
    // a double again.
    const bool isDouble = track.lastClickMs && timeMs >= *track.lastClickMs
        && timeMs - *track.lastClickMs <= doubleClickMs
        && distance(track.lastClickX, track.lastClickY, x, y) <= doubleClickDistance;
    // A click carries the time of its press but is appended at its release, so a key noted in
    // between stands before it in the list with a later time.
    produce(track.downMs, x, y, displayId, button, isDouble ? "double" : "single");
    track.lastClickMs = timeMs;
    track.lastClickX = x;
    track.lastClickY = y;
}

void ClickSampler::noteKey(std::uint64_t timeMs, std::string_view name)
{
    auto key = trimmed(name);
    if (key.empty())
        return;
    const std::scoped_lock lock(m_mutex);
    produce(timeMs, 0, 0, 0, 0, "key", std::move(key));
}

void ClickSampler::suspend(std::uint8_t pressed)
{
    const std::scoped_lock lock(m_mutex);
    for (std::size_t index = 0; index < m_buttons.size(); ++index) {
        auto& track = m_buttons[index];
        const bool held = (pressed >> index) & 1;
        // Tracks are overwritten without an event: a button already let go is simply cleared, and
        // a drag under way gets no drag_end.
        track.down = held;
        track.dragging = false;
        track.startedOutside = held;
    }
}

std::vector<ClickEvent> ClickSampler::finish()
{
    const std::scoped_lock lock(m_mutex);
    for (std::uint8_t index = 0; index < m_buttons.size(); ++index) {
        auto& track = m_buttons[index];
        if (!track.down)
            continue;
        if (track.startedOutside) {
            track.down = track.startedOutside = false;
            continue;
        }
        // The time is that of the last inside sample too, not of this call. Afterwards the track
        // is up, so a second call adds nothing.
        release(index, track.lastMs, track.lastX, track.lastY, track.displayId);
    }
    return m_events;
}

} // namespace ostrel
