/*
 * Converts a timeline's millisecond values into fractions of its length for drawing. picture()
 * walks the tracks, bubbles and events and sends each range through span(); pins, the playhead and
 * the scrub position share unitClamped(), so a value past the end lands on the edge. A zero length
 * is caught before each division by it, and nothing is kept between calls.
 */
#include "Takes/EditorStage.hpp"

#include "Support/Saturating.hpp"
#include "Support/Text.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

static constexpr double clipMinimum = 0.02;
static constexpr double markMinimum = 0.04;

std::string EditorStage::Span::localId() const
{
    const auto slash = id.find('/');
    return slash == std::string::npos ? id : id.substr(slash + 1);
}

static double unitClamped(double value)
{
    // Written as a negated comparison so that NaN, which fails every comparison, gives 0 instead
    // of passing through.
    if (!(value > 0))
        return 0;
    return std::min(value, 1.0);
}

EditorStage::Span EditorStage::span(const std::string& id, std::uint64_t startMs, std::uint64_t endMs, std::uint64_t durationMs,
    double minimum)
{
    const double least = std::isfinite(minimum) && minimum > 0 ? minimum : 0;
    Span bar{id, 0, least, startMs, endMs, 0, {}};
    // The order test also keeps the unsigned endMs - startMs below from wrapping round.
    if (durationMs != 0 && startMs < endMs) {
        const auto length = static_cast<double>(durationMs);
        bar.left = unitClamped(static_cast<double>(startMs) / length);
        // The minimum keeps short ranges visible: 100 ms of 60000 would be 0.0017 wide, and a clip
        // is drawn 0.02 wide instead.
        bar.width = std::min(std::max(least, static_cast<double>(endMs - startMs) / length), 1.0);
    }
    return bar;
}

std::string EditorStage::laneTitle(std::string_view label, std::string_view kind)
{
    const auto text = trimmed(label);
    // A stock label gives way to the kind: "Video" on a camera track becomes "Camera 1". On a kind
    // with no title below, the last line still returns it, so "Quick" stays "Quick".
    if (!text.empty() && text != "Quick" && text != "Video" && text != "Audio" && text != "Inputs")
        return text;
    if (kind == "audio")
        return "Mixed audio";
    if (kind == "camera")
        return "Camera 1";
    if (kind == "video" || kind == "screen" || kind == "display")
        return "Screen";
    return text.empty() ? "Inputs" : text;
}

EditorStage::MarkerKind EditorStage::markerKind(std::string_view kind)
{
    if (kind == "key")
        return MarkerKind::key;
    if (kind == "drag" || kind == "drag_start" || kind == "drag_end")
        return MarkerKind::drag;
    return MarkerKind::click;
}

std::string_view EditorStage::markerKindText(MarkerKind kind)
{
    switch (kind) {
    case MarkerKind::click: return "click";
    case MarkerKind::drag: return "drag";
    case MarkerKind::key: return "key";
    }
    return "click";
}

double EditorStage::playheadFraction(std::uint64_t ms, std::uint64_t durationMs)
{
    if (durationMs == 0)
        return 0;
    return unitClamped(static_cast<double>(ms) / static_cast<double>(durationMs));
}

std::uint64_t EditorStage::scrub(double x, double width, std::uint64_t durationMs)
{
    if (durationMs == 0 || !std::isfinite(width) || !(width > 0) || !std::isfinite(x))
        return 0;
    // A pointer 150 points into a 600 point stage over 10000 ms gives 2500; one left of the stage
    // gives 0 and one beyond it the full duration.
    return static_cast<std::uint64_t>(std::round(unitClamped(x / width) * static_cast<double>(durationMs)));
}

EditorStage::Picture EditorStage::picture(const TimelineDocument& timeline, const std::vector<std::string>& hidden,
    const std::vector<double>& waveform)
{
    Picture stage;
    const auto length = timeline.durationMs;
    for (const auto& track : timeline.tracks) {
        Lane lane{track.id, laneTitle(track.label, track.kind), track.kind,
            std::find(hidden.begin(), hidden.end(), track.id) != hidden.end(), {}};
        if (track.kind == "video" || track.kind == "audio") {
            for (const auto& clip : timeline.clips)
                lane.clips.push_back(span(clip.id, clip.startMs, clip.endMs, length, clipMinimum));
        }
        stage.lanes.push_back(std::move(lane));
    }
    for (const auto& bubble : timeline.bubbles) {
        stage.bubbles.push_back(span(bubble.id, bubble.startMs, bubble.endMs, length, markMinimum));
        // Bubbles with the same id share one entry here, and the last shape wins.
        stage.bubbleShapes[bubble.id] = bubble.shape;
    }
    for (const auto& event : timeline.events) {
        const double left = length == 0 ? 0 : unitClamped(static_cast<double>(event.timeMs) / static_cast<double>(length));
        stage.markers.push_back({event.id, left, markerKind(event.kind), event.zoom.has_value(), 0});
    }
    for (const auto& event : timeline.events) {
        // The zoom span takes its event's id, so it can be matched with that event's pin. The
        // saturating sum keeps a huge duration from wrapping to an end before the start, which
        // span() would treat as empty.
        if (event.zoom)
            stage.zooms.push_back(span(event.id, event.timeMs, saturatingAdd(event.timeMs, event.zoom->durationMs), length, markMinimum));
    }
    stage.waveform = waveform;
    return stage;
}

} // namespace ostrel
