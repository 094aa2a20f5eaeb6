/*
 * Decides which display a smart layout should switch to as the pointer moves. cursor() and
 * screens() read the input state in whole points; nextDisplay() narrows the frames to the selected
 * displays, finds the one under the pointer and compares it with the display now shown. None from
 * nextDisplay() means no switch. Nothing is kept between calls, so the caller passes the current
 * picture each time.
 */
#include "Studio/SmartFollow.hpp"

#include "Platform/InputState/InputState.hpp"
#include "Studio/SmartScreens.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel {

namespace {

bool contains(const std::vector<std::uint32_t>& ids, std::uint32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::int32_t point(double value)
{
    const double rounded = std::round(value);
    if (!std::isfinite(rounded))
        return 0;
    // The clamp comes before the cast because converting a double outside the integer's range is
    // undefined.
    return static_cast<std::int32_t>(std::clamp(rounded, double(std::numeric_limits<std::int32_t>::min()),
        double(std::numeric_limits<std::int32_t>::max())));
}

// A side is at least 1, also for NaN, infinity or a negative size, so a frame is never empty.
std::uint32_t side(double value)
{
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded < 1)
        return 1;
    return static_cast<std::uint32_t>(std::min(rounded, double(std::numeric_limits<std::uint32_t>::max())));
}

} // namespace

std::vector<std::uint32_t> SmartFollow::eligible(const std::vector<std::uint32_t>& ids)
{
    std::vector<std::uint32_t> kept;
    for (const std::uint32_t id : ids) {
        // Drops id 0 and repeats while keeping the order of first appearance: 3, 0, 5, 3 becomes
        // 3, 5.
        if (id != 0 && !contains(kept, id))
            kept.push_back(id);
    }
    return kept;
}

std::vector<SmartFrame> SmartFollow::frames(const std::vector<SmartFrame>& frames,
    const std::vector<std::uint32_t>& eligible)
{
    const auto named = SmartFollow::eligible(eligible);
    // An empty list means no restriction, so the frames come back unfiltered, those with id 0
    // included.
    if (named.empty())
        return frames;
    std::vector<SmartFrame> kept;
    for (const auto& frame : frames) {
        if (frame.id != 0 && contains(named, frame.id))
            kept.push_back(frame);
    }
    return kept;
}

std::optional<std::uint32_t> SmartFollow::display(const std::vector<SmartFrame>& frames, std::int32_t x,
    std::int32_t y)
{
    for (const auto& frame : frames) {
        // 64-bit edges keep the sums below from overflowing. The right and bottom edges are
        // excluded: a frame at 0 with width 1920 holds 0 to 1919, and x 1920 falls to its
        // neighbour. Where frames overlap, the first one wins.
        const std::int64_t left = frame.x;
        const std::int64_t top = frame.y;
        if (left <= x && x < left + frame.width && top <= y && y < top + frame.height)
            return frame.id;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> SmartFollow::nextDisplay(StudioLayout layout, const CaptureChoice::Picture& picture,
    const std::vector<SmartFrame>& frames, const std::vector<std::uint32_t>& eligible, std::int32_t x, std::int32_t y,
    std::uint32_t mainID)
{
    if (layout != StudioLayout::smart || picture.kind == CaptureChoice::Picture::Kind::window)
        return std::nullopt;
    std::vector<std::uint32_t> attached;
    for (const auto& frame : frames)
        attached.push_back(frame.id);
    const auto selected = SmartScreens::selection(eligible, attached);
    const auto followed = SmartFollow::frames(frames, selected);

    // The display shown now: the picked one, or for the automatic pick the main display if
    // attached, else the first frame's.
    std::optional<std::uint32_t> current;
    if (picture.kind == CaptureChoice::Picture::Kind::display)
        current = picture.id;
    else if (contains(attached, mainID))
        current = mainID;
    else if (!frames.empty())
        current = frames.front().id;

    const auto under = display(followed, x, y);
    // Id 0 can get through when nothing restricts the frames, so it is treated as no display under
    // the pointer.
    if (under && *under != 0)
        return current == under ? std::nullopt : under;
    // With the pointer on no followed display, a selected current one stays; otherwise the first
    // selected display takes over.
    if (!current || contains(selected, *current))
        return std::nullopt;
    // Guards front() below: an empty selection contains no current display, so it gets past the
    // check above.
    if (selected.empty())
        return std::nullopt;
    return selected.front();
}

std::optional<SmartPoint> SmartFollow::cursor(InputState& input)
{
    const auto pointer = input.pointer();
    if (!pointer)
        return std::nullopt;
    return SmartPoint {point(pointer->x), point(pointer->y)};
}

std::vector<SmartFrame> SmartFollow::screens(InputState& input)
{
    std::vector<SmartFrame> frames;
    for (const auto& display : input.displays()) {
        // At most 16 displays are taken, in the order the input state lists them.
        if (frames.size() == 16)
            break;
        frames.push_back({display.id, point(display.x), point(display.y), side(display.width), side(display.height)});
    }
    return frames;
}

} // namespace ostrel
