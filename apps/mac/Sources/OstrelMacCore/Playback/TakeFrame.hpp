// The frame interval of a take and the time of the neighbouring frame, for the transport's frame
// steps. Times are player seconds. Pure but for interval(movie), which reads the movie's first
// picture track; any thread (read a movie off the main thread).
#pragma once

#include <filesystem>
#include <optional>

namespace ostrel::TakeFrame {

inline constexpr double fallback = 1.0 / 30.0;

// What the media layer read of the first picture track; a fact it could not read is none.
struct TrackTiming {
    std::optional<double> nominalFrameRate;
    std::optional<double> minFrameDuration; // seconds
};

// 1 ÷ rate for a finite rate of at least 1; else 1/30 s.
[[nodiscard]] double interval(double nominalFrameRate);
// From the nominal rate, else a minimum frame duration in (0, 1] s, else 1/30 s; 1/30 s too without
// a picture track (none) and for an infinite rate.
[[nodiscard]] double interval(const std::optional<TrackTiming>& timing);
// The same from the nominal rate of the movie's first picture track; 1/30 s without one or when the
// file cannot be read.
[[nodiscard]] double interval(const std::filesystem::path& movie);
// One interval forward or back from `current` (0 when not finite), never below 0 nor past a finite
// duration; an interval that is not a positive finite number steps 1/30 s.
[[nodiscard]] double step(double current, double duration, double interval, bool forward);

} // namespace ostrel::TakeFrame
