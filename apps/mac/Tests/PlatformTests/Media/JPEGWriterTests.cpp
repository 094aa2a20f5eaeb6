/*
 * Checks that JPEGWriter maps quality to a quantizer, where lower means finer, and that lower
 * quality gives a smaller file.
 */
#include "Platform/Media/JPEGWriter.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

TEST(JPEGWriter, TradesSizeForQuality)
{
    EXPECT_EQ(JPEGWriter::quantizerFor(std::nullopt), 3);
    EXPECT_EQ(JPEGWriter::quantizerFor(1.0), 2);
    EXPECT_EQ(JPEGWriter::quantizerFor(0.0), 31);
    // Quality above 1 is clamped to the best.
    EXPECT_EQ(JPEGWriter::quantizerFor(7.0), 2);

    // Noise compresses badly, so quality shows clearly in the size; the fixed seed keeps it
    // repeatable.
    std::vector<std::uint8_t> noise(64 * 64 * 4);
    std::uint32_t seed = 1;
    for (auto& byte : noise) {
        seed = seed * 1664525 + 1013904223;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    const auto best = JPEGWriter::encodeBGRA(noise.data(), 64, 64, 256, 1.0);
    const auto poster = JPEGWriter::encodeBGRA(noise.data(), 64, 64, 256, 0.7);
    ASSERT_TRUE(best && poster);
    EXPECT_LT(poster->size(), best->size());
    EXPECT_EQ(poster->substr(0, 2), "\xFF\xD8");
}

} // namespace
} // namespace ostrel
