/*
 * Checks which colour matrix a picture size gets and whether BGRA pixels convert to the right
 * limited-range values. Flat colours make each expected value computable from the formula. The
 * NV12 result is checked against that formula, and the I420 result is then compared with the NV12
 * one, so both layouts must agree.
 */
#include "Platform/Media/VideoColour.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace ostrel {
namespace {

struct Colour {
    const char* label;
    int red;
    int green;
    int blue;
};

// BT.709 limited range, exactly.
void expectBT709(int red, int green, int blue, int y, int cb, int cr)
{
    // The divisors are 2 * (1 - 0.0722) and 2 * (1 - 0.2126), which bring the colour differences
    // to half a unit either way. White gives 235, 128, 128; navy (0, 0, 128) gives about 24, 184,
    // 123. The margin leaves room for integer rounding.
    const double luma = 0.2126 * red + 0.7152 * green + 0.0722 * blue;
    EXPECT_NEAR(y, 16 + 219 * luma / 255, 1.1);
    EXPECT_NEAR(cb, 128 + 224 * (blue - luma) / 1.8556 / 255, 1.1);
    EXPECT_NEAR(cr, 128 + 224 * (red - luma) / 1.5748 / 255, 1.1);
}

// Rows are packed with no padding, so callers pass width * 4 as the stride.
std::vector<std::uint8_t> filled(const Colour& colour, int width, int height)
{
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t at = 0; at < bgra.size(); at += 4) {
        bgra[at] = static_cast<std::uint8_t>(colour.blue);
        bgra[at + 1] = static_cast<std::uint8_t>(colour.green);
        bgra[at + 2] = static_cast<std::uint8_t>(colour.red);
        bgra[at + 3] = 255;
    }
    return bgra;
}

TEST(VideoColour, HighDefinitionIsBT709AndSmallerIsBT601EitherWayUp)
{
    // 1278x718 falls just short on both sides. 1024x768 has no side of 1280, yet its shorter side
    // is above 720 and it counts as high definition. An unknown size of 0x0 gets BT.709.
    const struct {
        int width;
        int height;
        ColourMatrix matrix;
    } cases[] = {
        {3840, 2160, ColourMatrix::bt709}, {1920, 1080, ColourMatrix::bt709}, {1280, 720, ColourMatrix::bt709},
        {720, 1280, ColourMatrix::bt709}, {1024, 768, ColourMatrix::bt709}, {1278, 718, ColourMatrix::bt601},
        {640, 480, ColourMatrix::bt601}, {480, 854, ColourMatrix::bt601}, {0, 0, ColourMatrix::bt709},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(std::to_string(item.width) + "x" + std::to_string(item.height));
        EXPECT_EQ(VideoColour::matrixFor(item.width, item.height), item.matrix);
    }
    EXPECT_EQ(VideoColour::codePoint(ColourMatrix::bt709), 1);
    EXPECT_EQ(VideoColour::codePoint(ColourMatrix::bt601), 6);
    EXPECT_EQ(VideoColour::taggingArguments(ColourMatrix::bt709),
        (std::vector<std::string>{"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv"}));
}

// 58 pixels wide: a run of 32, one of 16 and a tail of ten, so every path of a row is checked.
TEST(VideoColour, ConvertsToBT709LimitedRangeInBothLayouts)
{
    const Colour colours[] = {{"navy", 0, 0, 128}, {"yellow", 255, 255, 0}, {"white", 255, 255, 255},
        {"black", 0, 0, 0}, {"red", 255, 0, 0}, {"green", 0, 255, 0}, {"blue", 0, 0, 255}, {"grey", 128, 128, 128}};
    constexpr int width = 58;
    constexpr int height = 4;
    for (const auto& colour : colours) {
        SCOPED_TRACE(colour.label);
        const auto bgra = filled(colour, width, height);
        // Chroma is halved both ways: 232 luma bytes go with 116 bytes of interleaved chroma, or
        // 58 in each separate plane.
        std::vector<std::uint8_t> y(width * height), uv(width * height / 2), u(width * height / 4), v(width * height / 4);
        ASSERT_TRUE(VideoColour::toNV12(ColourMatrix::bt709, bgra.data(), width * 4, y.data(), width, uv.data(), width, width, height));
        // Looks at the second row of each plane, so a wrong stride would show. One chroma pair
        // serves two pixels: at x = 2 the pair is at 60 and 61.
        for (int x = 0; x < width; x += 2) {
            SCOPED_TRACE(x);
            expectBT709(colour.red, colour.green, colour.blue, y[static_cast<std::size_t>(width + x)],
                uv[static_cast<std::size_t>(width + x)], uv[static_cast<std::size_t>(width + x + 1)]);
        }
        std::vector<std::uint8_t> planarY(width * height);
        ASSERT_TRUE(VideoColour::toI420(ColourMatrix::bt709, bgra.data(), width * 4, planarY.data(), width, u.data(),
            width / 2, v.data(), width / 2, width, height));
        EXPECT_EQ(planarY, y);
        for (int x = 0; x < width / 2; ++x) {
            EXPECT_EQ(u[static_cast<std::size_t>(width / 2 + x)], uv[static_cast<std::size_t>(width + 2 * x)]);
            EXPECT_EQ(v[static_cast<std::size_t>(width / 2 + x)], uv[static_cast<std::size_t>(width + 2 * x + 1)]);
        }
    }
}

TEST(VideoColour, NavyIsBT601BelowHighDefinitionAndOddSizesAreRefused)
{
    // BT.601 weighs blue with 0.114, so navy has a luma of about 29 where BT.709 gives 24. Cb is
    // 184 under both, so Y and Cr tell the matrices apart.
    const auto navy = filled({"navy", 0, 0, 128}, 4, 4);
    std::vector<std::uint8_t> y(16), uv(8);
    ASSERT_TRUE(VideoColour::toNV12(ColourMatrix::bt601, navy.data(), 16, y.data(), 4, uv.data(), 4, 4, 4));
    EXPECT_NEAR(y[0], 29, 1);
    EXPECT_NEAR(uv[0], 184, 1);
    EXPECT_NEAR(uv[1], 118, 1);
    // Two by two pixels share one chroma pair, so an odd width or height is refused, as is a
    // missing source.
    EXPECT_FALSE(VideoColour::toNV12(ColourMatrix::bt709, navy.data(), 16, y.data(), 4, uv.data(), 4, 3, 4));
    EXPECT_FALSE(VideoColour::toNV12(ColourMatrix::bt709, navy.data(), 16, y.data(), 4, uv.data(), 4, 4, 3));
    EXPECT_FALSE(VideoColour::toNV12(ColourMatrix::bt709, nullptr, 16, y.data(), 4, uv.data(), 4, 4, 4));
}

} // namespace
} // namespace ostrel
