// The editor timeline's horizontal zoom and scroll: how far the program is magnified across the
// lane width and how far the magnified content is scrolled, with the mapping between program
// milliseconds and points, clamping to what a length and width allow, zooming around an anchor,
// following the playhead, the scroll thumb, the logarithmic zoom slider and the ruler's marks and
// labels. A width is usable when it is a finite number above 0. Pure; main thread or any.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

struct TimelineViewport {
    double zoom = 1;   // 1 shows the whole program across the width
    double offset = 0; // points scrolled to the left

    static constexpr double maxPointsPerSecond = 400;
    static constexpr double buttonStep = 1.5;
    static constexpr double followEdge = 0.92;
    static constexpr double followLead = 0.08;

    [[nodiscard]] static TimelineViewport fit() { return {}; }
    [[nodiscard]] bool isFit() const { return zoom <= 1.000001; }

    // The deepest zoom: 400 points a second, never below 1.
    [[nodiscard]] static double maxZoom(std::uint64_t durationMs, double width);
    [[nodiscard]] double contentWidth(double width) const;
    [[nodiscard]] TimelineViewport clamped(std::uint64_t durationMs, double width) const;

    [[nodiscard]] double x(double fraction, double width) const;
    // May be negative or beyond the width when the time is scrolled out of view.
    [[nodiscard]] double x(std::uint64_t ms, std::uint64_t durationMs, double width) const;
    // Rounded to the nearest ms and held to the program.
    [[nodiscard]] std::uint64_t ms(double x, std::uint64_t durationMs, double width) const;

    // The time under the anchor stays put unless clamping at an end moves it.
    [[nodiscard]] TimelineViewport zoomed(double to, double anchorX, std::uint64_t durationMs, double width) const;
    [[nodiscard]] TimelineViewport zoomedBy(double factor, double anchorX, std::uint64_t durationMs, double width) const;
    // e^(delta within ±40 × 0.01); 1 for a delta that is not finite.
    [[nodiscard]] static double factor(double scrollDelta);
    // magnification + 1, never below 0.2.
    [[nodiscard]] static double factorMagnification(double magnification);

    [[nodiscard]] TimelineViewport scrolled(double by, std::uint64_t durationMs, double width) const;
    // While playing: a playhead past 92 % of the width (or left of it) jumps to 8 %.
    [[nodiscard]] TimelineViewport following(std::uint64_t ms, std::uint64_t durationMs, double width) const;
    // The same, but only for a playhead that is off screen.
    [[nodiscard]] TimelineViewport revealing(std::uint64_t ms, std::uint64_t durationMs, double width) const;

    // The times at x = 0 and x = width, as a closed range.
    [[nodiscard]] std::pair<std::uint64_t, std::uint64_t> visible(std::uint64_t durationMs, double width) const;
    [[nodiscard]] bool shows(std::uint64_t startMs, std::uint64_t endMs, std::uint64_t durationMs, double width) const;

    struct Thumb {
        double start = 0;
        double length = 1;
        bool operator==(const Thumb&) const = default;
    };
    [[nodiscard]] Thumb thumb(double width) const;

    [[nodiscard]] static double sliderValue(double zoom, std::uint64_t durationMs, double width);
    [[nodiscard]] static double zoomForSlider(double sliderValue, std::uint64_t durationMs, double width);

    // Tick times at least `spacing` points apart, the first just left of the view, none within a
    // third of a step of the program's end.
    [[nodiscard]] std::vector<std::uint64_t> marks(std::uint64_t durationMs, double width, double spacing) const;
    // "m:ss", with ".t" for steps under a second; minutes run past the hour.
    [[nodiscard]] static std::string label(std::uint64_t ms, std::uint64_t step);

    bool operator==(const TimelineViewport&) const = default;
};

} // namespace ostrel
