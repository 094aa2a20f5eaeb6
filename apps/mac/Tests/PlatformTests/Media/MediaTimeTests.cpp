/*
 * Checks MediaTime as exact fractions of a second, with infinite, indefinite and invalid values
 * beside the numbers. Arithmetic is compared through a table, then ordering, then conversion to
 * seconds, other timescales and FFmpeg time bases. Equality goes by value and not by
 * representation, so tests that care about the kind of result or its timescale look at those
 * fields directly.
 */
#include "Platform/Media/MediaTime.hpp"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/rational.h>
}

#include <cmath>
#include <string>

namespace ostrel {
namespace {

const MediaTime plusInfinity = MediaTime::positiveInfinity();
const MediaTime minusInfinity = MediaTime::negativeInfinity();
const MediaTime indefinite = MediaTime::indefinite();
const MediaTime invalid = MediaTime::invalid();

TEST(MediaTime, SumsAndDifferencesAreExactOverTheCommonTimescale)
{
    struct Case {
        const char* label;
        MediaTime result;
        MediaTime expected;
    };
    // Counts are brought to the least common timescale first: 1/30 + 1/600 is 20 + 1 over 600, and
    // 1024/48000 + 1/2 is 1024 + 24000 over 48000. A result that cannot be held becomes infinite
    // instead of wrapping.
    const Case cases[] = {
        {"1/30 + 1/600", MediaTime{1, 30} + MediaTime{1, 600}, MediaTime{21, 600}},
        {"host nanoseconds minus an origin", MediaTime::fromNanoseconds(5'000'000'123) - MediaTime::fromNanoseconds(123),
            MediaTime{5, 1}},
        {"deadline minus the pacing tolerance", MediaTime{1, 30} - MediaTime{1, 600}, MediaTime{19, 600}},
        {"samples over 48 kHz plus a start", MediaTime{1024, 48000} + MediaTime{1, 2}, MediaTime{25024, 48000}},
        {"k steps", MediaTime{1, 30} * 31, MediaTime{31, 30}},
        {"timescales whose multiple overflows fall back to the finer one",
            MediaTime{1, 2'000'000'011} + MediaTime{1, 2'000'000'003}, MediaTime{2, 2'000'000'011}},
        {"a count beyond 64 bits is infinite", MediaTime{INT64_MAX, 1} + MediaTime{1, 1}, plusInfinity},
        {"infinities absorb numbers", plusInfinity - MediaTime{5, 1}, plusInfinity},
        {"+∞ − +∞ is indefinite", plusInfinity - plusInfinity, indefinite},
        {"+∞ + −∞ is indefinite", plusInfinity + minusInfinity, indefinite},
        {"−∞ − +∞ stays −∞", minusInfinity - plusInfinity, minusInfinity},
        {"indefinite spreads", indefinite + MediaTime{1, 1}, indefinite},
        {"invalid wins over everything", invalid + indefinite, invalid},
        {"−1 × +∞", plusInfinity * -1, minusInfinity},
        {"0 × ∞", plusInfinity * 0, indefinite},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(item.result, item.expected);
        // Compared separately so that the kind of value must match as well as its place in the
        // order.
        EXPECT_EQ(item.result.flag, item.expected.flag);
        EXPECT_EQ(item.result.isValid(), item.expected.isValid());
    }
    // Exact, not merely equal in value: the sum keeps the common timescale.
    EXPECT_EQ((MediaTime{1, 30} + MediaTime{1, 600}).timescale, 600);
}

TEST(MediaTime, OrdersNumbersBetweenTheInfinitiesAndInvalidLast)
{
    EXPECT_EQ((MediaTime{2, 60}), (MediaTime{1, 30}));
    EXPECT_LT((MediaTime{19, 600}), (MediaTime{1, 30}));
    EXPECT_LT((MediaTime{-1, 1}), MediaTime::zero());
    // Even the extreme 64-bit counts are ordinary numbers and stay strictly inside the infinities.
    EXPECT_LT(minusInfinity, (MediaTime{INT64_MIN, 1}));
    EXPECT_LT((MediaTime{INT64_MAX, 1}), plusInfinity);
    EXPECT_LT(plusInfinity, indefinite);
    EXPECT_LT(indefinite, invalid);
    // A timescale of zero makes a time invalid whatever its count, and invalid equals itself,
    // unlike a floating-point NaN.
    EXPECT_EQ(invalid, (MediaTime{7, 0}));
    EXPECT_NE(indefinite, invalid);
    // Cross-multiplying two 64-bit counts does not overflow.
    EXPECT_LT((MediaTime{INT64_MAX - 1, 1'000'000'000}), (MediaTime{INT64_MAX, 1'000'000'000}));
}

TEST(MediaTime, ConvertsToSecondsAndFFmpegTimeBases)
{
    EXPECT_DOUBLE_EQ((MediaTime{1001, 600}).seconds(), 1001.0 / 600.0);
    EXPECT_TRUE(std::isinf(minusInfinity.seconds()) && minusInfinity.seconds() < 0);
    EXPECT_TRUE(std::isnan(indefinite.seconds()));
    EXPECT_TRUE(std::isnan(invalid.seconds()));

    // One thirtieth of 90000 ticks is 3000.
    EXPECT_EQ((MediaTime{1, 30}).countIn(AVRational{1, 90000}), 3000);
    // 1/3 s in milliseconds rounds to 333; 1/6 s rounds half a tick up to 167.
    EXPECT_EQ((MediaTime{1, 3}).countIn(AVRational{1, 1000}), 333);
    EXPECT_EQ((MediaTime{1, 6}).countIn(AVRational{1, 1000}), 167);
    // Rounding is symmetric about zero: −166.67 goes to −167, as 166.67 goes to 167.
    EXPECT_EQ((MediaTime{-1, 6}).countIn(AVRational{1, 1000}), -167);
    EXPECT_EQ(MediaTime::fromTimeBase(3000, AVRational{1, 90000}), (MediaTime{1, 30}));
    // The numerator goes into the count, 3 × 1001 over 30000, so nothing is rounded.
    EXPECT_EQ(MediaTime::fromTimeBase(3, AVRational{1001, 30000}), (MediaTime{3003, 30000}));
    EXPECT_FALSE(MediaTime::fromTimeBase(3, AVRational{1, 0}).isValid());

    EXPECT_EQ((MediaTime{1, 3}).convertScale(600), (MediaTime{200, 600}));
    EXPECT_EQ(MediaTime::fromSeconds(1.0 / 3.0, 600).value, 200);
    EXPECT_FALSE(MediaTime::fromSeconds(std::nan(""), 600).isValid());
    // Too large for a 64-bit count, so it becomes infinite, while NaN above becomes invalid.
    EXPECT_TRUE(MediaTime::fromSeconds(1e300, 600).isPositiveInfinity());
}

} // namespace
} // namespace ostrel
