// What the player plays when it plays more than one movie at a time: tracks of segments, each a
// range of one source file placed at a program time, drawn in layer order (higher on top) through a
// 2 × 3 transform into the render size, and heard at the track's gain. A take played alone is a
// composition of one track. Plain values; any thread.
#pragma once

#include "Platform/Media/MediaTime.hpp"

#include <filesystem>
#include <utility>
#include <vector>

namespace ostrel {

struct MediaSize {
    double width = 0;
    double height = 0;
    bool operator==(const MediaSize&) const = default;
};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty, in pixels with y growing downwards.
struct MediaTransform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    [[nodiscard]] static MediaTransform identity() { return {}; }
    [[nodiscard]] static MediaTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    [[nodiscard]] static MediaTransform scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }
    // This transform, then `next`.
    [[nodiscard]] MediaTransform then(const MediaTransform& next) const;
    [[nodiscard]] std::pair<double, double> applied(double x, double y) const;
    // None when the transform cannot be undone (a zero scale).
    [[nodiscard]] bool invertible() const;
    [[nodiscard]] MediaTransform inverted() const;

    bool operator==(const MediaTransform&) const = default;
};

struct MediaTimeRange {
    MediaTime start = MediaTime::zero();
    MediaTime duration = MediaTime::zero();

    [[nodiscard]] MediaTime end() const { return start + duration; }
    // Numeric, with a duration that is not negative.
    [[nodiscard]] bool isValid() const;
    bool operator==(const MediaTimeRange&) const = default;
};

struct MediaSegment {
    std::filesystem::path source;
    MediaTimeRange range;    // in the source's own time
    MediaTime programStart = MediaTime::zero();

    [[nodiscard]] MediaTime programEnd() const { return programStart + range.duration; }
    bool operator==(const MediaSegment&) const = default;
};

struct MediaTrack {
    std::vector<MediaSegment> segments;
    int layer = 0;
    double gain = 1.0;
    MediaTransform transform; // from the source picture (rotation applied) into the render size
    bool video = true;        // its pictures are drawn
    bool audio = true;        // its sound is heard

    bool operator==(const MediaTrack&) const = default;
};

struct MediaComposition {
    std::vector<MediaTrack> tracks;
    MediaSize renderSize;
    MediaTime frameDuration = {1, 30};
    // The program lasts at least this long: after the last segment it is black and silent, so an
    // edit of sound alone, or one whose last piece is a still or a text, plays to its end.
    MediaTime padEnd = MediaTime::zero();

    // The latest segment end of any track, at least padEnd.
    [[nodiscard]] MediaTime duration() const;
    bool operator==(const MediaComposition&) const = default;
};

} // namespace ostrel
