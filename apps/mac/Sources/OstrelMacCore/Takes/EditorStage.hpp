// The stage picture the editor timeline draws of a take: a lane per timeline track with the kept
// clips as bars, the camera-bubble spans with their shapes, a pin per recorded input event, the
// zoom spans of zoomed events, the waveform and, in a sequence, a mark per take. Positions are
// fractions 0 to 1 of the timeline's length. Also the small position rules the timeline uses: a
// millisecond range as a bar, lane titles, the kind of a marker, the playhead fraction and the
// scrub position. Pure functions over values; never fail; any thread.
#pragma once

#include "Takes/TimelineDocument.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::EditorStage {

struct Span {
    std::string id; // in a sequence: the take's index, "/" and the take's own id
    double left = 0;
    double width = 0;
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0;
    int take = 0; // the take's index in a sequence; 0 for one take
    std::vector<double> peaks; // the waveform under an audio bar of a sequence

    // The id the take itself uses: the text after the first "/", or the whole id.
    [[nodiscard]] std::string localId() const;

    bool operator==(const Span&) const = default;
};

struct Lane {
    std::string id; // the track's id
    std::string title;
    std::string kind;
    bool hidden = false;
    std::vector<Span> clips;

    bool operator==(const Lane&) const = default;
};

enum class MarkerKind { click, drag, key };

struct Pin {
    std::string id;
    double left = 0;
    MarkerKind kind = MarkerKind::click;
    bool zoomed = false;
    int take = 0;

    bool operator==(const Pin&) const = default;
};

struct TakeMark {
    int index = 0;
    double left = 0;
    double width = 0;
    std::string title;
    bool missing = false;

    bool operator==(const TakeMark&) const = default;
};

struct Picture {
    std::vector<Lane> lanes;
    std::vector<Span> bubbles;
    std::map<std::string, std::string> bubbleShapes; // bubble span id to its shape
    std::vector<Pin> markers;
    std::vector<Span> zooms;
    std::vector<double> waveform;
    std::vector<TakeMark> takes;

    [[nodiscard]] static Picture empty() { return {}; }
    bool operator==(const Picture&) const = default;
};

// One take's picture. Video and audio lanes carry every kept clip (at least 0.02 wide); bubble and
// zoom spans are at least 0.04 wide; a zoom's end stops at the largest value.
[[nodiscard]] Picture picture(const TimelineDocument& timeline, const std::vector<std::string>& hidden,
    const std::vector<double>& waveform);

// A range as a bar: left = start ÷ duration within 0…1, width at least `minimum` (0 unless it is a
// positive finite number) and at most 1; an empty range or no duration gives left 0 and width `minimum`.
[[nodiscard]] Span span(const std::string& id, std::uint64_t startMs, std::uint64_t endMs, std::uint64_t durationMs,
    double minimum);

// The label trimmed unless it is empty or one of the stock labels "Quick", "Video", "Audio",
// "Inputs"; then by kind "Mixed audio", "Camera 1" or "Screen"; else the label, or "Inputs".
[[nodiscard]] std::string laneTitle(std::string_view label, std::string_view kind);

// "key" is a key, "drag", "drag_start" and "drag_end" drags, every other kind a click.
[[nodiscard]] MarkerKind markerKind(std::string_view kind);
// "click", "drag", "key".
[[nodiscard]] std::string_view markerKindText(MarkerKind kind);

// ms ÷ duration within 0…1; 0 without a duration.
[[nodiscard]] double playheadFraction(std::uint64_t ms, std::uint64_t durationMs);
// The time under a pointer at `x` of a stage `width` points wide, rounded to the nearest ms; 0
// without a duration, a usable width or a finite x.
[[nodiscard]] std::uint64_t scrub(double x, double width, std::uint64_t durationMs);

} // namespace ostrel::EditorStage
