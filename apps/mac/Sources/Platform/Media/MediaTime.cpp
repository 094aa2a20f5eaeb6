/*
 * Does the arithmetic, ordering and unit conversion of rational seconds in 128-bit integers and
 * narrows to 64 bits at the end. fromWide() is the narrowing step of conversions and products and
 * turns overflow into an infinity; roundedQuotient() does the integer rounding. Comparison goes
 * through rank(), which sorts the kinds of time before any value is looked at, and equality is
 * defined by that order. sum() serves both + and −, settling the invalid, indefinite and infinite
 * cases before it touches the counts.
 */
#include "Platform/Media/MediaTime.hpp"

extern "C" {
#include <libavutil/rational.h>
}

#include <cmath>
#include <limits>
#include <numeric>

namespace ostrel {

// __int128 is a compiler extension; __extension__ keeps pedantic builds from warning about it.
__extension__ typedef __int128 Wide;

static constexpr std::int64_t largestCount = std::numeric_limits<std::int64_t>::max();
static constexpr std::int64_t smallestCount = std::numeric_limits<std::int64_t>::min();

// A wide count over `timescale` as a time: an infinity when it does not fit 64 bits.
static MediaTime fromWide(Wide count, std::int32_t timescale)
{
    if (count > largestCount)
        return MediaTime::positiveInfinity();
    if (count < smallestCount)
        return MediaTime::negativeInfinity();
    return {static_cast<std::int64_t>(count), timescale};
}

// numerator / denominator rounded to the nearest, halves away from zero; denominator > 0.
static Wide roundedQuotient(Wide numerator, Wide denominator)
{
    // Integer division truncates toward zero, so half is added to the magnitude and the sign put
    // back: 5 / 2 gives 6 / 2 = 3, and −5 / 2 gives −3.
    const Wide half = denominator / 2;
    if (numerator >= 0)
        return (numerator + half) / denominator;
    return -((-numerator + half) / denominator);
}

MediaTime MediaTime::fromSteady(std::chrono::steady_clock::time_point time)
{
    return fromNanoseconds(std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count());
}

MediaTime MediaTime::fromSeconds(double seconds, std::int32_t timescale)
{
    if (std::isnan(seconds) || timescale < 1)
        return invalid();
    const double count = std::round(seconds * timescale);
    // The limit is 2^63, since the largest 64-bit count has no exact double. Casting a double at
    // or beyond it would be undefined, so the test comes before the cast; infinite seconds end up
    // here too.
    if (count >= 9.2233720368547758e18)
        return positiveInfinity();
    if (count <= -9.2233720368547758e18)
        return negativeInfinity();
    return {static_cast<std::int64_t>(count), timescale};
}

MediaTime MediaTime::fromTimeBase(std::int64_t count, const AVRational& base)
{
    if (base.num <= 0 || base.den <= 0)
        return invalid();
    // A base of one over den is already a timescale, so the count is kept as it is. Otherwise num
    // moves into the count: 3 ticks of 1001/30000 become 3003/30000, still exact.
    if (base.num == 1)
        return {count, base.den};
    // num/den per tick: count × num over den.
    return fromWide(static_cast<Wide>(count) * base.num, base.den);
}

double MediaTime::seconds() const
{
    switch (flag) {
    case Flag::positiveInfinity:
        return std::numeric_limits<double>::infinity();
    case Flag::negativeInfinity:
        return -std::numeric_limits<double>::infinity();
    case Flag::indefinite:
        return std::numeric_limits<double>::quiet_NaN();
    case Flag::numeric:
        break;
    }
    // The invalid time carries the numeric flag with timescale 0, so it passes the switch and must
    // be caught before the division.
    if (timescale <= 0)
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(value) / timescale;
}

std::int64_t MediaTime::countIn(const AVRational& base) const
{
    // The 0 returned here looks the same as a real time of zero; a caller that must tell them
    // apart asks isNumeric() first.
    if (!isNumeric() || base.num <= 0 || base.den <= 0)
        return 0;
    // value / timescale seconds in ticks of num / den seconds: value × den / (timescale × num).
    const Wide count = roundedQuotient(static_cast<Wide>(value) * base.den, static_cast<Wide>(timescale) * base.num);
    // For example 1/30 s in a base of 1/90000 is 1 × 90000 / (30 × 1) = 3000 ticks, far inside
    // these limits.
    if (count > largestCount)
        return largestCount;
    if (count < smallestCount)
        return smallestCount;
    return static_cast<std::int64_t>(count);
}

MediaTime MediaTime::convertScale(std::int32_t newTimescale) const
{
    if (!isNumeric())
        return *this;
    if (newTimescale < 1)
        return invalid();
    // Going to a coarser timescale loses precision: 1/3 s over 10 becomes 3/10, and converting
    // back gives 1/3 only by rounding.
    return fromWide(roundedQuotient(static_cast<Wide>(value) * newTimescale, timescale), newTimescale);
}

// The rank of a time in the total order; numeric times share one rank.
static int rank(const MediaTime& time)
{
    // Checked before the flag, because an invalid time is flagged numeric and would otherwise rank
    // among the real times.
    if (!time.isValid())
        return 4;
    switch (time.flag) {
    case MediaTime::Flag::negativeInfinity:
        return 0;
    case MediaTime::Flag::numeric:
        return 1;
    case MediaTime::Flag::positiveInfinity:
        return 2;
    case MediaTime::Flag::indefinite:
        return 3;
    }
    return 4;
}

std::strong_ordering operator<=>(const MediaTime& lhs, const MediaTime& rhs)
{
    const int left = rank(lhs);
    const int right = rank(rhs);
    // Only two numeric times go on to the multiplication. Two times of the same other kind have
    // equal ranks and compare equal, whatever their value fields hold.
    if (left != right || left != 1)
        return left <=> right;
    // Cross-multiplied in 128 bits, which holds any two 64-bit counts over 32-bit timescales.
    return static_cast<Wide>(lhs.value) * rhs.timescale <=> static_cast<Wide>(rhs.value) * lhs.timescale;
}

bool operator==(const MediaTime& lhs, const MediaTime& rhs)
{
    return (lhs <=> rhs) == 0;
}

static MediaTime sum(const MediaTime& lhs, const MediaTime& rhs, int sign)
{
    if (!lhs.isValid() || !rhs.isValid())
        return MediaTime::invalid();
    if (lhs.isIndefinite() || rhs.isIndefinite())
        return MediaTime::indefinite();
    // Subtracting an infinity is adding its opposite, so for sign −1 the two kinds swap on the
    // right side. The checks below then read the same for + and −.
    const bool rightPositive = sign > 0 ? rhs.isPositiveInfinity() : rhs.isNegativeInfinity();
    const bool rightNegative = sign > 0 ? rhs.isNegativeInfinity() : rhs.isPositiveInfinity();
    if ((lhs.isPositiveInfinity() && rightNegative) || (lhs.isNegativeInfinity() && rightPositive))
        return MediaTime::indefinite();
    if (lhs.isPositiveInfinity() || rightPositive)
        return MediaTime::positiveInfinity();
    if (lhs.isNegativeInfinity() || rightNegative)
        return MediaTime::negativeInfinity();

    // The least common multiple of two 32-bit timescales can need 64 bits. For 1/30 + 1/24 it is
    // 120, and the counts 4 and 5 add up to 9/120.
    const Wide common = std::lcm(static_cast<std::int64_t>(lhs.timescale), static_cast<std::int64_t>(rhs.timescale));
    if (common <= std::numeric_limits<std::int32_t>::max()) {
        const Wide count = static_cast<Wide>(lhs.value) * (common / lhs.timescale)
            + sign * static_cast<Wide>(rhs.value) * (common / rhs.timescale);
        // A count that overflows here is not given up yet: the coarser scale below may still hold
        // the sum.
        if (count >= smallestCount && count <= largestCount)
            return {static_cast<std::int64_t>(count), static_cast<std::int32_t>(common)};
    }
    // No common timescale fits: the sum over the finer of the two, rounded.
    const std::int32_t scale = std::max(lhs.timescale, rhs.timescale);
    // The side that already has this timescale passes through unchanged, so only the other one is
    // rounded, by at most half a tick.
    const Wide left = roundedQuotient(static_cast<Wide>(lhs.value) * scale, lhs.timescale);
    const Wide right = roundedQuotient(static_cast<Wide>(rhs.value) * scale, rhs.timescale);
    return fromWide(left + sign * right, scale);
}

MediaTime operator+(const MediaTime& lhs, const MediaTime& rhs)
{
    return sum(lhs, rhs, 1);
}

MediaTime operator-(const MediaTime& lhs, const MediaTime& rhs)
{
    return sum(lhs, rhs, -1);
}

MediaTime operator*(const MediaTime& time, std::int64_t times)
{
    if (!time.isValid() || time.isIndefinite())
        return time;
    if (!time.isNumeric()) {
        if (times == 0)
            return MediaTime::indefinite();
        // The result is positive when the signs agree: −∞ × −2 compares false with false and gives
        // +∞.
        const bool positive = time.isPositiveInfinity() == (times > 0);
        return positive ? MediaTime::positiveInfinity() : MediaTime::negativeInfinity();
    }
    return fromWide(static_cast<Wide>(time.value) * times, time.timescale);
}

} // namespace ostrel
