// A media time as a rational number of seconds (value / timescale): the one time type of the media
// layer, for presentation times, frame durations and the capture times of the monotonic clock.
//
// Besides numeric times there are three non-numeric valid ones, +infinity, −infinity and
// indefinite (a time that has no place on the line), and the invalid time (timescale 0, no flag),
// such as the decode time of a camera sample, which has none. Sums, differences and comparisons
// are exact while the result fits a 64-bit count over the least common multiple of the two
// timescales; beyond that a sum is rounded to the larger timescale, and a count that does not fit
// at all becomes an infinity. Plain value; any thread.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>

// FFmpeg's time base (libavutil/rational.h); only the media backends include its header.
struct AVRational;

namespace ostrel {

struct MediaTime {
    enum class Flag : std::uint8_t { numeric, positiveInfinity, negativeInfinity, indefinite };

    std::int64_t value = 0;
    std::int32_t timescale = 0;
    Flag flag = Flag::numeric;

    [[nodiscard]] static MediaTime invalid() { return {}; }
    [[nodiscard]] static MediaTime zero() { return {0, 1}; }
    [[nodiscard]] static MediaTime positiveInfinity() { return {0, 0, Flag::positiveInfinity}; }
    [[nodiscard]] static MediaTime negativeInfinity() { return {0, 0, Flag::negativeInfinity}; }
    [[nodiscard]] static MediaTime indefinite() { return {0, 0, Flag::indefinite}; }
    [[nodiscard]] static MediaTime fromNanoseconds(std::int64_t nanoseconds) { return {nanoseconds, 1'000'000'000}; }
    // A time of the monotonic clock, in nanoseconds since its epoch: the host clock of captures.
    [[nodiscard]] static MediaTime fromSteady(std::chrono::steady_clock::time_point time);
    // Rounded to the nearest count of `timescale`; NaN is invalid, ±∞ and counts beyond 64 bits
    // are the infinities, a timescale below 1 is invalid.
    [[nodiscard]] static MediaTime fromSeconds(double seconds, std::int32_t timescale);
    // `count` ticks of an FFmpeg time base; invalid for a base that is not positive or too fine for
    // 32 bits.
    [[nodiscard]] static MediaTime fromTimeBase(std::int64_t count, const AVRational& base);

    [[nodiscard]] bool isValid() const { return flag != Flag::numeric || timescale > 0; }
    [[nodiscard]] bool isNumeric() const { return flag == Flag::numeric && timescale > 0; }
    [[nodiscard]] bool isIndefinite() const { return flag == Flag::indefinite; }
    [[nodiscard]] bool isPositiveInfinity() const { return flag == Flag::positiveInfinity; }
    [[nodiscard]] bool isNegativeInfinity() const { return flag == Flag::negativeInfinity; }

    // ±∞ for the infinities; NaN for indefinite and invalid times.
    [[nodiscard]] double seconds() const;
    // The time in ticks of `base`, rounded to the nearest (halves away from zero); 0 for a time
    // that is not numeric. Saturates at the ends of 64 bits.
    [[nodiscard]] std::int64_t countIn(const AVRational& base) const;
    // The same time over `newTimescale`, rounded to the nearest; non-numeric times stay as they are.
    [[nodiscard]] MediaTime convertScale(std::int32_t newTimescale) const;
};

// By value: 2/60 s equals 1/30 s. Non-numeric times equal only their own kind; invalid equals invalid.
[[nodiscard]] bool operator==(const MediaTime& lhs, const MediaTime& rhs);
// A total order: −∞ < every numeric time < +∞ < indefinite < invalid.
[[nodiscard]] std::strong_ordering operator<=>(const MediaTime& lhs, const MediaTime& rhs);

// Invalid when either side is invalid; indefinite when either is indefinite or the infinities
// cancel (+∞ − +∞); an infinity absorbs a numeric time.
[[nodiscard]] MediaTime operator+(const MediaTime& lhs, const MediaTime& rhs);
[[nodiscard]] MediaTime operator-(const MediaTime& lhs, const MediaTime& rhs);
// `time` taken `times` times, exactly (an infinity beyond 64 bits); non-numeric times keep
// their kind, flipped for a negative factor, and 0 × ∞ is indefinite.
[[nodiscard]] MediaTime operator*(const MediaTime& time, std::int64_t times);

} // namespace ostrel
