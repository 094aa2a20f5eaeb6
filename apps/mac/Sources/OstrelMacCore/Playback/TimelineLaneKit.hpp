// The editor timeline's lane rules, apart from the widgets that draw them: the lane geometry (a
// 112-point gutter, 12-point insets, fractions of the program through the viewport), which items
// reach into view, the take menu's enabling, the numbers and titles of bars, the waveform's bar
// heights, where proposed clean cuts shade a bar, and what a scroll or pinch over the lanes does
// to the viewport. Pure; main thread or any.
#pragma once

#include "Playback/TimelineViewport.hpp"
#include "Takes/CaptionLine.hpp"
#include "Takes/CleanCutSpan.hpp"
#include "Takes/EditSequence.hpp"
#include "Takes/EditorStage.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::TimelineLaneKit {

inline constexpr double gutterWidth = 112;
inline constexpr double inset = 12;
inline constexpr double leading = gutterWidth + inset; // the drawing area's x in the stack

// The drawing area's width for a stack `stackWidth` wide: less the gutter and both insets, at least 1.
[[nodiscard]] double laneWidth(double stackWidth);

// Positions on a lane under one viewport and lane width.
struct Geometry {
    TimelineViewport viewport;
    double width = 1; // the lane width
    [[nodiscard]] double contentWidth() const;
    // A fraction of the program as x in the drawing area (a fraction that is not finite counts 0).
    [[nodiscard]] double x(double fraction) const;
    // The fraction's width on screen, never below `minimum` (nor when it is not a number).
    [[nodiscard]] double span(double fraction, double minimum) const;
    // Whether an item, drawn at least `minimum` wide, reaches into the visible range.
    [[nodiscard]] bool onScreen(double left, double fraction, double minimum) const;
};

// The sequence's video clips form one gapless line from 0 on layer 0 (no sequence: true; no
// video clips: true only without any clips).
[[nodiscard]] bool lineOfTakes(const std::optional<EditSequence>& sequence);

struct MenuItem {
    std::string title;
    std::string word;
    bool enabled = true;
    bool operator==(const MenuItem&) const = default;
};
// "Edit this take", "Move earlier", "Move later", "Overlap at playhead", "Remove from edit"; the
// owner take can never leave the edit, and nothing can without a sequence.
[[nodiscard]] std::vector<MenuItem> takeMenu(const EditorStage::TakeMark& mark, std::size_t marks,
    const std::optional<EditSequence>& sequence);
// "Take N, title" (the plain title, without " · missing").
[[nodiscard]] std::string chipLabel(const EditorStage::TakeMark& mark);

// In a sequence, the number of a local id "clip-N"; else `fallback`.
[[nodiscard]] int clipNumber(const EditorStage::Span& span, int fallback);
// "Text", "Card", "Image", "Audio", "Overlay" by the compositor clip's kind; else "Placement".
[[nodiscard]] std::string placedTitle(const std::string& id, const std::optional<EditSequence>& sequence);
// A waveform bar's height for a peak: 2 up to 0 (or not a number), 24 × v at least 2, 24 above 1.
[[nodiscard]] double peakHeight(double peak);

// A lane's title with " hidden" for a hidden one, and its symbol: "mic" for audio, "video" when
// the title holds "camera" (any case), else "display".
[[nodiscard]] std::string trackTitle(const EditorStage::Lane& lane);
[[nodiscard]] std::string trackSymbol(const EditorStage::Lane& lane);
// "click 12", "drag 3", "key k1".
[[nodiscard]] std::string markerLabel(const EditorStage::Pin& pin);
// A caption line's left and width as fractions of the program (a length of 0 counts 1 ms; a
// line that ends before it starts covers nothing).
[[nodiscard]] std::pair<double, double> captionFraction(const CaptionLine& line, std::uint64_t durationMs);

// The movie whose proposals a bar shows: its take in the sequence, else the shown video.
[[nodiscard]] std::optional<std::filesystem::path> cutMovie(const EditorStage::Span& span,
    const std::optional<EditSequence>& sequence, const std::optional<std::filesystem::path>& video);
struct CutBlock {
    std::string id;
    std::string label;
    double x = 0;
    double width = 0;
    bool operator==(const CutBlock&) const = default;
};
// The proposed spans that overlap the clip (strictly), placed on a bar `barWidth` points wide.
[[nodiscard]] std::vector<CutBlock> cutBlocks(const std::vector<CleanCutSpan>& spans, std::uint64_t startMs,
    std::uint64_t endMs, double barWidth);

// One scroll-wheel or pinch event over the lanes.
struct LaneInput {
    bool magnify = false;
    double magnification = 0;
    double dx = 0;
    double dy = 0;
    bool precise = true; // pixel deltas; a wheel's come in lines
    bool command = false;
};
// The viewport after the event, or none when the event is not used and should travel on (a
// plain scroll at fit, a vertical trackpad scroll). `laneX` is the pointer in the drawing area.
[[nodiscard]] std::optional<TimelineViewport> laneEvent(const LaneInput& input, double laneX,
    const TimelineViewport& viewport, std::uint64_t durationMs, double width);
// Where the zoom buttons and slider zoom about: the playhead while it is in view, else the middle.
[[nodiscard]] double zoomAnchor(const TimelineViewport& viewport, std::uint64_t playheadMs, std::uint64_t durationMs,
    double width);

} // namespace ostrel::TimelineLaneKit
