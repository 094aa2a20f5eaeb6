/*
 * Computes what the timeline's lanes show and how they react, from the viewport, the stage's items
 * and an optional edit sequence. Horizontal positions go through TimelineViewport, so bars and
 * scrolling share one mapping. Input events become a new viewport that the caller has to adopt,
 * since the functions here change none of their arguments.
 */
#include "Playback/TimelineLaneKit.hpp"

#include "Support/Text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ostrel {

namespace {

// The tolerance lets a zoom that rounding left a hair above 1 still count as fit.
constexpr double fitLimit = 1.000001;
constexpr double wheelLines = 8; // a wheel's deltas come in lines of about 8 points

} // namespace

double TimelineLaneKit::laneWidth(double stackWidth)
{
    const double width = stackWidth - gutterWidth - 2 * inset;
    return width > 1 ? width : 1;
}

double TimelineLaneKit::Geometry::contentWidth() const
{
    return viewport.contentWidth(width);
}

double TimelineLaneKit::Geometry::x(double fraction) const
{
    return viewport.x(fraction, width);
}

double TimelineLaneKit::Geometry::span(double fraction, double minimum) const
{
    const double drawn = fraction * contentWidth();
    // NaN compares false with everything, so without its own test it would be returned as the
    // width.
    return std::isnan(drawn) || drawn < minimum ? minimum : drawn;
}

bool TimelineLaneKit::Geometry::onScreen(double left, double fraction, double minimum) const
{
    const double start = x(left);
    const double drawn = fraction * contentWidth();
    // Tests the width as drawn, not the true one: an item starting at -3 with a true width of 1
    // and a minimum of 4 reaches 1 and is on screen.
    return start + std::max(std::isnan(drawn) ? minimum : drawn, minimum) >= 0 && start <= width;
}

bool TimelineLaneKit::lineOfTakes(const std::optional<EditSequence>& sequence)
{
    if (!sequence)
        return true;
    // Only the video clips are copied, so text, audio or cards placed elsewhere can't break the
    // line. A sequence holding nothing but such clips is not a line of takes.
    TimelineCompositor video;
    for (const auto& clip : sequence->compositor.clips) {
        if (clip.kind == "video")
            video.clips.push_back(clip);
    }
    if (!video.clips.empty())
        return video.isContiguousLine();
    return sequence->compositor.clips.empty();
}

std::vector<TimelineLaneKit::MenuItem> TimelineLaneKit::takeMenu(const EditorStage::TakeMark& mark, std::size_t marks,
    const std::optional<EditSequence>& sequence)
{
    const bool line = lineOfTakes(sequence);
    const auto last = static_cast<int>(marks) - 1;
    bool removable = sequence.has_value();
    // The sign is checked before the cast, because a negative index would turn into a huge
    // unsigned one. An index outside the takes leaves the item removable as long as there is a
    // sequence.
    if (sequence && mark.index >= 0 && static_cast<std::size_t>(mark.index) < sequence->takes.size()
        && sequence->takes[static_cast<std::size_t>(mark.index)].url == sequence->owner)
        removable = false;
    return {
        {"Edit this take", "focus", true},
        {"Move earlier", "earlier", mark.index != 0 && line},
        {"Move later", "later", mark.index != last && line},
        {"Overlap at playhead", "overlap", true},
        {"Remove from edit", "remove", removable},
    };
}

std::string TimelineLaneKit::chipLabel(const EditorStage::TakeMark& mark)
{
    return "Take " + std::to_string(mark.index + 1) + ", " + mark.title;
}

int TimelineLaneKit::clipNumber(const EditorStage::Span& span, int fallback)
{
    const std::string local = span.localId();
    constexpr std::string_view prefix = "clip-";
    // A bare "clip-" has no digits to parse and takes the fallback.
    if (!local.starts_with(prefix) || local.size() == prefix.size())
        return fallback;
    int number = 0;
    const char* first = local.data() + prefix.size();
    const char* last = local.data() + local.size();
    const auto [end, error] = std::from_chars(first, last, number);
    // The whole remainder has to be a number that fits an int: "clip-12" gives 12, while
    // "clip-12a" stops before `last` and an overflowing number sets `error`, so both give the
    // fallback.
    return error == std::errc() && end == last ? number : fallback;
}

std::string TimelineLaneKit::placedTitle(const std::string& id, const std::optional<EditSequence>& sequence)
{
    if (!sequence)
        return "Placement";
    for (const auto& clip : sequence->compositor.clips) {
        if (clip.id != id)
            continue;
        if (clip.kind == "text")
            return "Text";
        if (clip.kind == "card")
            return "Card";
        if (clip.kind == "image")
            return "Image";
        if (clip.kind == "audio")
            return "Audio";
        if (clip.kind == "overlay")
            return "Overlay";
        return "Placement";
    }
    return "Placement";
}

double TimelineLaneKit::peakHeight(double peak)
{
    // Written as a negation so that NaN lands here too.
    if (!(peak > 0))
        return 2;
    if (peak > 1)
        return 24;
    // A peak of 0.5 gives 12; 0.05 would give 1.2 and is raised to 2, so quiet parts stay visible.
    return std::max(24 * peak, 2.0);
}

std::string TimelineLaneKit::trackTitle(const EditorStage::Lane& lane)
{
    return lane.hidden ? lane.title + " hidden" : lane.title;
}

std::string TimelineLaneKit::trackSymbol(const EditorStage::Lane& lane)
{
    if (lane.kind == "audio")
        return "mic";
    return lowercased(lane.title).find("camera") != std::string::npos ? "video" : "display";
}

std::string TimelineLaneKit::markerLabel(const EditorStage::Pin& pin)
{
    return std::string(EditorStage::markerKindText(pin.kind)) + " " + pin.id;
}

std::pair<double, double> TimelineLaneKit::captionFraction(const CaptionLine& line, std::uint64_t durationMs)
{
    const double length = static_cast<double>(std::max<std::uint64_t>(durationMs, 1));
    // The times are unsigned, so subtracting a later start from an earlier end would wrap to a
    // huge length.
    const std::uint64_t covered = line.endMs < line.startMs ? 0 : line.endMs - line.startMs;
    return {static_cast<double>(line.startMs) / length, static_cast<double>(covered) / length};
}

std::optional<std::filesystem::path> TimelineLaneKit::cutMovie(const EditorStage::Span& span,
    const std::optional<EditSequence>& sequence, const std::optional<std::filesystem::path>& video)
{
    // A span whose take index is not in the sequence falls back to `video`, which may itself be
    // empty.
    if (sequence && span.take >= 0 && static_cast<std::size_t>(span.take) < sequence->takes.size())
        return sequence->takes[static_cast<std::size_t>(span.take)].url;
    return video;
}

std::vector<TimelineLaneKit::CutBlock> TimelineLaneKit::cutBlocks(const std::vector<CleanCutSpan>& spans,
    std::uint64_t startMs, std::uint64_t endMs, double barWidth)
{
    std::vector<CutBlock> blocks;
    // An empty or reversed clip would make the scale below divide by zero or by a wrapped
    // difference.
    if (startMs >= endMs)
        return blocks;
    const double scale = barWidth / static_cast<double>(endMs - startMs);
    for (const auto& span : spans) {
        // Both comparisons are strict, so a span that merely touches the clip's start or end gets
        // no block.
        if (span.state != CleanCutSpan::State::proposed || !(span.startMs < endMs && startMs < span.endMs))
            continue;
        const std::uint64_t lo = std::max(span.startMs, startMs);
        const std::uint64_t hi = std::min(span.endMs, endMs);
        // The span is cut to the clip before scaling. For a clip from 1000 to 5000 ms on a
        // 200-point bar the scale is 0.05, so a span from 500 to 2000 becomes 1000 to 2000, drawn
        // at x 0 and 50 wide.
        blocks.push_back({span.id, span.label, scale * static_cast<double>(lo - startMs), scale * static_cast<double>(hi - lo)});
    }
    return blocks;
}

std::optional<TimelineViewport> TimelineLaneKit::laneEvent(const LaneInput& input, double laneX,
    const TimelineViewport& viewport, std::uint64_t durationMs, double width)
{
    // A pinch is handled first and ignores the scroll deltas and the command flag.
    if (input.magnify)
        return viewport.zoomedBy(TimelineViewport::factorMagnification(input.magnification), laneX, durationMs, width);
    // A wheel delta of 3 lines becomes 24 points, which puts it on the same scale as pixel deltas
    // for both zooming and scrolling.
    const double dx = input.precise ? input.dx : input.dx * wheelLines;
    const double dy = input.precise ? input.dy : input.dy * wheelLines;
    if (input.command) {
        // The larger axis drives the zoom, and the vertical one wins a tie.
        const double delta = std::abs(dx) <= std::abs(dy) ? dy : dx;
        return viewport.zoomedBy(TimelineViewport::factor(delta), laneX, durationMs, width);
    }
    // This has to come after the command branch, or a zoom could never start from fit.
    if (viewport.zoom <= fitLimit)
        return std::nullopt;
    // The sign is flipped because a positive delta moves the content right, which lowers the
    // offset.
    if (std::abs(dy) < std::abs(dx))
        return viewport.scrolled(-dx, durationMs, width);
    if (input.precise)
        return std::nullopt;
    // Only a line-based wheel gets here, so its vertical turn scrolls the lanes sideways.
    return viewport.scrolled(-dy, durationMs, width);
}

double TimelineLaneKit::zoomAnchor(const TimelineViewport& viewport, std::uint64_t playheadMs, std::uint64_t durationMs,
    double width)
{
    const double x = viewport.x(playheadMs, durationMs, width);
    // Both edges count as in view. The result is an x in the drawing area, as zoomed() expects for
    // its anchor.
    return x >= 0 && x <= width ? x : width * 0.5;
}

} // namespace ostrel
