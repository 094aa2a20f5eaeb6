/*
 * Feeds short sample lists through AudioResampler::convert and compares the output exactly,
 * covering interpolation, equal rates and inputs that must give an empty result.
 */
#include "Audio/AudioResampler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

TEST(AudioResampler, InterpolatesLinearlyAndRepeatsTheLastSample)
{
    struct Case {
        const char* label;
        std::vector<float> samples;
        double from;
        double to;
        std::optional<std::size_t> count;
        std::vector<float> expected;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // Going from rate 1 to 2 moves half an input sample per output: positions 0, 0.5, 1 and 1.5
    // give 0, 0.5, 1 and, past the end, the last sample again. In the final row 1e300 / 1e-300
    // overflows to infinity, so the result is empty although a count of 3 was given.
    const std::vector<Case> cases = {
        {"up", {0, 1}, 1, 2, std::nullopt, {0, 0.5f, 1, 1}},
        {"down", {0, 1}, 2, 1, std::nullopt, {0}},
        {"a given count runs past the end", {0, 1}, 1, 2, 6, {0, 0.5f, 1, 1, 1, 1}},
        {"equal rates", {0.1f, 0.2f, 0.3f}, 48000, 48000, std::nullopt, {0.1f, 0.2f, 0.3f}},
        {"rates within 1 Hz at the same length", {0.1f, 0.7f, 0.3f}, 48000, 47999.5, 3, {0.1f, 0.7f, 0.3f}},
        {"a rate of 0", {1}, 0, 48000, std::nullopt, {}},
        {"a negative rate", {1}, 48000, -1, std::nullopt, {}},
        {"an infinite rate", {1}, infinity, 48000, std::nullopt, {}},
        {"not a number", {1}, 48000, std::nan(""), std::nullopt, {}},
        {"no samples", {}, 1, 2, std::nullopt, {}},
        {"a count of 0", {0, 1}, 1, 2, 0, {}},
        {"an output too long to count", {1}, 1e-300, 1e300, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AudioResampler::convert(c.samples, c.from, c.to, c.count), c.expected);
    }
}

} // namespace
} // namespace ostrel
