/*
 * Maps program time to points through a zoom and an offset, and derives changed viewports from
 * them. Zooming, scrolling and playhead jumps build a candidate and pass it through clamped(),
 * which holds both values to what the duration and width allow. The offset is in content points at
 * the current zoom, so it has to be recomputed whenever the zoom changes. Most calls given an
 * unusable width return a neutral value or the viewport unchanged.
 */
#include "Playback/TimelineViewport.hpp"

#include "Takes/EditorStage.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace ostrel {

static bool usable(double width)
{
    return std::isfinite(width) && width > 0;
}

double TimelineViewport::maxZoom(std::uint64_t durationMs, double width)
{
    if (durationMs == 0 || !usable(width))
        return 1;
    // A minute across 800 points allows 60 × 400 / 800 = 30. One second would give 0.5 and is
    // raised to 1, so the program always fills the width.
    return std::max(static_cast<double>(durationMs) / 1000 * maxPointsPerSecond / width, 1.0);
}

double TimelineViewport::contentWidth(double width) const
{
    return usable(width) ? width * zoom : 0;
}

TimelineViewport TimelineViewport::clamped(std::uint64_t durationMs, double width) const
{
    TimelineViewport result;
    result.zoom = std::isfinite(zoom) ? std::min(std::max(zoom, 1.0), maxZoom(durationMs, width)) : 1;
    // Uses the zoom just clamped, not the stored one, since it decides how far the content can
    // scroll: 800 points at zoom 2 allow an offset of up to 800.
    const double largest = usable(width) ? std::max(width * result.zoom - width, 0.0) : 0;
    result.offset = std::isfinite(offset) ? std::min(std::max(offset, 0.0), largest) : 0;
    return result;
}

double TimelineViewport::x(double fraction, double width) const
{
    return (std::isfinite(fraction) ? fraction : 0) * contentWidth(width) - offset;
}

double TimelineViewport::x(std::uint64_t ms, std::uint64_t durationMs, double width) const
{
    return EditorStage::playheadFraction(ms, durationMs) * contentWidth(width) - offset;
}

std::uint64_t TimelineViewport::ms(double xPoint, std::uint64_t durationMs, double width) const
{
    return EditorStage::scrub(xPoint + offset, contentWidth(width), durationMs);
}

TimelineViewport TimelineViewport::zoomed(double to, double anchorX, std::uint64_t durationMs, double width) const
{
    if (!usable(width))
        return *this;
    const double anchor = std::isfinite(anchorX) && anchorX > 0 ? std::min(anchorX, width) : 0;
    const double current = width * zoom;
    // The fraction of the program under the anchor, taken before the zoom changes.
    const double anchored = current > 0 ? (offset + anchor) / current : 0;
    // The zoom is limited before the offset is worked out; an offset based on an unreachable zoom
    // would shift the time under the anchor.
    const double newZoom = TimelineViewport{to, 0}.clamped(durationMs, width).zoom;
    // With width 800, offset 0 and anchor 400, going from zoom 1 to 2 keeps fraction 0.5: the
    // offset becomes 0.5 × 1600 - 400 = 400.
    return TimelineViewport{newZoom, anchored * width * newZoom - anchor}.clamped(durationMs, width);
}

TimelineViewport TimelineViewport::zoomedBy(double factorValue, double anchorX, std::uint64_t durationMs, double width) const
{
    if (!std::isfinite(factorValue) || !(factorValue > 0) || !usable(width))
        return *this;
    return zoomed(factorValue * zoom, anchorX, durationMs, width);
}

double TimelineViewport::factor(double scrollDelta)
{
    if (!std::isfinite(scrollDelta))
        return 1;
    // The exponential makes equal and opposite deltas cancel out. The clamp holds one event to a
    // factor between about 0.67 and 1.49.
    return std::exp(std::clamp(scrollDelta, -40.0, 40.0) * 0.01);
}

double TimelineViewport::factorMagnification(double magnification)
{
    if (!std::isfinite(magnification))
        return 1;
    // The floor keeps the factor above 0, since zoomedBy() ignores a factor that isn't positive.
    return std::max(magnification + 1, 0.2);
}

TimelineViewport TimelineViewport::scrolled(double by, std::uint64_t durationMs, double width) const
{
    if (!std::isfinite(by))
        return *this;
    return TimelineViewport{zoom, offset + by}.clamped(durationMs, width);
}

// Shared by following() and revealing(), which differ only in how far right the playhead may get
// before the view jumps.
static TimelineViewport jumped(const TimelineViewport& view, std::uint64_t ms, std::uint64_t durationMs, double width, double edge)
{
    if (view.zoom <= 1.000001 || !usable(width))
        return view;
    const double position = width * view.zoom * EditorStage::playheadFraction(ms, durationMs) - view.offset;
    if (position >= 0 && position <= width * edge)
        return view;
    // Offset plus position is the playhead's place in the content. At width 1000, zoom 4 and
    // offset 0, a playhead at 950 is past the 920 edge, so the offset becomes 950 - 80 = 870 and
    // the playhead shows at 80.
    return TimelineViewport{view.zoom, view.offset + position - width * TimelineViewport::followLead}.clamped(durationMs, width);
}

TimelineViewport TimelineViewport::following(std::uint64_t ms, std::uint64_t durationMs, double width) const
{
    return jumped(*this, ms, durationMs, width, followEdge);
}

TimelineViewport TimelineViewport::revealing(std::uint64_t ms, std::uint64_t durationMs, double width) const
{
    return jumped(*this, ms, durationMs, width, 1.0);
}

std::pair<std::uint64_t, std::uint64_t> TimelineViewport::visible(std::uint64_t durationMs, double width) const
{
    const auto left = ms(0, durationMs, width);
    const auto right = ms(width, durationMs, width);
    return {std::min(left, right), std::max(left, right)};
}

bool TimelineViewport::shows(std::uint64_t startMs, std::uint64_t endMs, std::uint64_t durationMs, double width) const
{
    const auto [low, high] = visible(durationMs, width);
    return endMs >= low && high >= startMs;
}

TimelineViewport::Thumb TimelineViewport::thumb(double width) const
{
    const double content = contentWidth(width);
    if (!usable(width) || !(content > 0))
        return {};
    const double length = std::clamp(width / content, 0.0, 1.0);
    // The start is held so that the thumb ends within the track: at zoom 4 the length is 0.25 and
    // the start at most 0.75.
    return {std::min(std::max(offset / content, 0.0), 1 - length), length};
}

// Left unclamped so that callers can tell a program too short to zoom, where the result is 1 or
// less. The width has to be checked first, as it is the divisor.
static double unclampedMaxZoom(std::uint64_t durationMs, double width)
{
    return static_cast<double>(durationMs) / 1000 * TimelineViewport::maxPointsPerSecond / width;
}

double TimelineViewport::sliderValue(double zoomValue, std::uint64_t durationMs, double width)
{
    if (durationMs == 0 || !usable(width))
        return 0;
    const double most = unclampedMaxZoom(durationMs, width);
    // Requiring `most` above 1 also keeps log(most) above 0 for the division below.
    if (!(most > 1) || !std::isfinite(zoomValue) || !(zoomValue > 1))
        return 0;
    // Equal slider distances multiply the zoom equally: with a deepest zoom of 16, zoom 4 sits at
    // 0.5. zoomForSlider() is the inverse.
    return std::min(std::log(zoomValue) / std::log(most), 1.0);
}

double TimelineViewport::zoomForSlider(double value, std::uint64_t durationMs, double width)
{
    if (durationMs == 0 || !usable(width) || !std::isfinite(value))
        return 1;
    const double most = unclampedMaxZoom(durationMs, width);
    if (!(most > 1))
        return 1;
    return std::exp(std::clamp(value, 0.0, 1.0) * std::log(most));
}

std::vector<std::uint64_t> TimelineViewport::marks(std::uint64_t durationMs, double width, double spacing) const
{
    if (durationMs == 0 || !usable(width))
        return {0};
    static constexpr std::array<std::uint64_t, 16> ladder = {100, 200, 500, 1000, 2000, 5000, 10000, 15000, 30000, 60000,
        120000, 300000, 600000, 1200000, 1800000, 3600000};
    const double pointsPerMs = width * zoom / static_cast<double>(durationMs);
    // The longest step stands when no candidate reaches the spacing.
    std::uint64_t step = ladder.back();
    for (const auto candidate : ladder) {
        // The ladder ascends, so the first match is the densest allowed. For a minute over 800
        // points and a spacing of 60, 2000 ms gives about 27 points and 5000 ms about 67, so 5000
        // is taken.
        if (pointsPerMs * static_cast<double>(candidate) >= spacing) {
            step = candidate;
            break;
        }
    }
    const auto [low, high] = visible(durationMs, width);
    // Rounding down to a multiple of the step keeps the marks on the same times while the view
    // scrolls.
    const auto first = low - low % step;
    // The inner min stops the unsigned subtraction from wrapping when a third of a step is longer
    // than the program. With a 5000 ms step in a minute, the limit is 58334.
    const auto last = std::min(high, durationMs - std::min(step / 3, durationMs));
    if (last < first)
        return {first};
    std::vector<std::uint64_t> result;
    for (auto at = first; at <= last; at += step)
        result.push_back(at);
    return result;
}

std::string TimelineViewport::label(std::uint64_t ms, std::uint64_t step)
{
    auto text = fmt::format("{}:{:02}", ms / 60000, (ms / 1000) % 60);
    // The tenths are cut off, not rounded: 61250 ms reads "1:01.2" at a step of 200 and "1:01" at
    // 1000.
    if (step <= 999)
        text += fmt::format(".{}", (ms % 1000) / 100);
    return text;
}

} // namespace ostrel
