/*
 * Checks how a movie's length in seconds, which may be unknown or no finite number, becomes whole
 * milliseconds.
 */
#include "Takes/MovieDuration.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ostrel {
namespace {

TEST(MovieDuration, RoundsSecondsToWholeMilliseconds)
{
    struct Case {
        const char* label;
        std::optional<double> seconds;
        std::uint64_t ms;
    };
    // What cannot be a length gives 0. That includes 2e16 s, since 2e19 ms is more than 64 bits
    // can hold. 0.0025 s is 2.5 ms and rounds up to 3.
    const Case cases[] = {
        {"unknown", std::nullopt, 0},
        {"zero", 0.0, 0},
        {"negative", -1.0, 0},
        {"indefinite", std::numeric_limits<double>::infinity(), 0},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
        {"too long", 2e16, 0},
        {"half rounds up", 0.0025, 3},
        {"below half", 0.0024, 2},
        {"twelve seconds", 12.0, 12000},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(MovieDuration::fromSeconds(item.seconds), item.ms);
    }
}

} // namespace
} // namespace ostrel
