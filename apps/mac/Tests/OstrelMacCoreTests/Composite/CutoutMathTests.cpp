/*
 * Pins the numbers behind the camera cutout: how mask values become alpha, how outlines are read
 * and sized, and how the area behind a person is blurred, replaced or cleared. Pictures are flat
 * vectors of four bytes per pixel, with red at offset 2 and alpha at offset 3, while masks and
 * rims hold one byte per pixel. The tests build synthetic pictures, pass them through CutoutMath
 * and check chosen pixels against worked-out values. They share no state, so their order does not
 * matter.
 */
#include "Composite/CutoutMath.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using CutoutMath::Pixels;

Pixels opaque(std::int64_t width, std::int64_t height, std::uint8_t value)
{
    // Every byte gets the value first, alpha included, so the loop has to follow to make the
    // picture opaque.
    Pixels pixels(static_cast<std::size_t>(width * height * 4), value);
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    return pixels;
}

CutoutLook lookWith(double edge, double threshold, double opacity = 1)
{
    CutoutLook look;
    look.edge = edge;
    look.threshold = threshold;
    look.featherOpacity = opacity;
    return look;
}

TEST(CutoutMath, RampGatesAndThicknessFollowTheLook)
{
    // The ramp is centred on the threshold and as wide as the edge, so it runs from 0.44 to 0.46.
    // 112 / 255 is 0.439, just below it, and 118 / 255 is 0.463, just above.
    const CutoutLook narrow = lookWith(0, 0.45);
    EXPECT_EQ(CutoutMath::shapeUnit(112, narrow), 0) << "edge 0 counts as 0.02";
    EXPECT_EQ(CutoutMath::shapeUnit(118, narrow), 1);
    // 0.9 ± 0.2 would reach 1.1, so the upper end is cut to 1 and the divisor becomes 0.3 instead
    // of 0.4. 178 / 255 is 0.698, just under the start.
    const CutoutLook high = lookWith(0.4, 0.9);
    EXPECT_EQ(CutoutMath::shapeUnit(178, high), 0) << "the ramp starts at 0.7";
    EXPECT_NEAR(CutoutMath::shapeUnit(217, high), (217 / 255.0 - 0.7) / 0.3, 1e-12) << "and runs to 1";
    // The feather opacity scales a full mask value: 255 × 0.5 = 127.5, which rounds up to 128.
    EXPECT_EQ(CutoutMath::gate(255, lookWith(0.35, 0.45, 0.5)), 128);

    EXPECT_EQ(CutoutMath::outlinePixels(0.4, true), 1);
    EXPECT_EQ(CutoutMath::outlinePixels(0.4, false), 3);
    EXPECT_EQ(CutoutMath::outlinePixels(40, false), 32);
}

TEST(CutoutMath, ReadsOutlineColoursOrFallsBackToWhite)
{
    const std::array<std::uint8_t, 3> white {255, 255, 255};
    struct Case {
        const char* text;
        std::array<std::uint8_t, 3> rgb;
    };
    // Whitespace around the text is ignored and one leading # is optional, but six characters must
    // remain: "##FF0080" leaves seven and "#FFF" three. The last case shows a sign being read as
    // part of a hex pair, so "+F" gives 15.
    const Case cases[] = {
        {"  #ff0080 \n", {255, 0, 128}},
        {"#FFF", white},
        {"##FF0080", white},
        {"red", white},
        {"+FFFFF", {15, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CutoutMath::outlineRGB(c.text), c.rgb);
    }
}

TEST(CutoutMath, AppliesMasksByKindAndUpsamplesSmallOnesAlongTheGuide)
{
    Pixels picture = opaque(8, 4, 100);
    // apply works in place, so the plane mask, which changes nothing, has to be checked before the
    // absent one clears every alpha.
    CutoutMath::apply(CutoutMask::plane(), picture, 8, 4);
    EXPECT_EQ(picture, opaque(8, 4, 100));
    CutoutMath::apply(CutoutMask::absent(), picture, 8, 4);
    for (std::size_t i = 3; i < picture.size(); i += 4)
        ASSERT_EQ(picture[i], 0);

    // Left half person, right half background, on a picture whose edge lies at the same place.
    Pixels guide(static_cast<std::size_t>(1280 * 720 * 4), 0);
    for (std::int64_t y = 0; y < 720; ++y)
        for (std::int64_t x = 0; x < 1280; ++x) {
            std::uint8_t* p = guide.data() + (y * 1280 + x) * 4;
            p[0] = p[1] = p[2] = x < 640 ? 230 : 20;
            p[3] = 255;
        }
    // The mask is a fifth of the guide in each direction, so its edge at column 128 falls on guide
    // column 640, exactly where the brightness drops from 230 to 20.
    Pixels mask(256 * 144, 0);
    for (std::int64_t y = 0; y < 144; ++y)
        for (std::int64_t x = 0; x < 128; ++x)
            mask[static_cast<std::size_t>(y * 256 + x)] = 255;
    const Pixels upsampled = CutoutMath::guidedUpsample(mask, 256, 144, guide, 1280, 720);
    ASSERT_EQ(upsampled.size(), 1280U * 720U);
    // The bounds leave some slack because the filter need not return exactly 255 and 0.
    EXPECT_GT(upsampled[360 * 1280 + 100], 240);
    EXPECT_LT(upsampled[360 * 1280 + 1200], 15);
    Pixels person = guide;
    CutoutMath::apply(CutoutMask::person(mask, 256, 144), person, 1280, 720);
    EXPECT_EQ(person[(360 * 1280 + 100) * 4 + 3], upsampled[360 * 1280 + 100]) << "guided, since the mask is smaller";

    const Pixels same = CutoutMath::resample({0, 255}, 2, 1, 2, 1);
    EXPECT_EQ(same, (Pixels {0, 255})) << "a mask as large as the picture is resampled";
}

TEST(CutoutMath, BlursAtAQuarterSizeAndOnlyWhenAsked)
{
    Pixels picture = opaque(256, 128, 0);
    // An alpha of 77 tells the two paths apart: strength 0 hands it back, while the blur below
    // writes 255.
    for (std::size_t i = 0; i < picture.size(); i += 4)
        picture[i + 3] = 77;
    EXPECT_EQ(CutoutMath::blurred(picture, 256, 128, 0), picture) << "strength 0 keeps even the alpha";
    const auto red = [](Pixels& p, std::int64_t x, std::int64_t y) -> std::uint8_t& { return p[static_cast<std::size_t>((y * 256 + x) * 4 + 2)]; };
    for (std::int64_t y = 56; y < 72; ++y)
        for (std::int64_t x = 120; x < 136; ++x)
            red(picture, x, y) = 255;
    Pixels soft = CutoutMath::blurred(picture, 256, 128, 1);
    EXPECT_EQ(soft[3], 255) << "the blur is opaque";
    EXPECT_LT(red(soft, 128, 64), 255);
    EXPECT_GT(red(soft, 128, 64), 0);
    // The square ends at column 135, so column 142 can be lit only by the blur, while column 20
    // lies a hundred columns away from it.
    EXPECT_GT(red(soft, 142, 64), 0) << "the bright square spread";
    EXPECT_EQ(red(soft, 20, 20), 0) << "but not across the picture";
}

TEST(CutoutMath, PreparesBackgroundsByModeAndMask)
{
    const Pixels camera = opaque(16, 8, 200);
    CutoutLook blur;
    blur.background = CameraBackground::blurred(0.5);
    EXPECT_EQ(CutoutMath::prepareBackground(camera, 16, 8, blur, CutoutMask::plane(), nullptr), camera)
        << "no mask, no change";

    CutoutLook replace;
    replace.background = CameraBackground::replaced("x");
    const Pixels behind = opaque(16, 8, 40);
    // An all-zero mask makes every pixel background, so the results below show the background
    // treatment with no person mixed in.
    const CutoutMask nobody = CutoutMask::person(Pixels(16 * 8, 0), 16, 8);
    EXPECT_EQ(CutoutMath::prepareBackground(camera, 16, 8, replace, nobody, &behind), behind);
    const Pixels wrong = opaque(4, 4, 40);
    // A 4 × 4 picture cannot be matched pixel by pixel with a 16 × 8 camera. The blur strength of
    // 0.5 used instead does not come from this look, which asks for a replacement.
    const Pixels fallback = CutoutMath::prepareBackground(camera, 16, 8, replace, nobody, &wrong);
    EXPECT_EQ(fallback, CutoutMath::blurred(camera, 16, 8, 0.5)) << "a replacement of the wrong size blurs";

    CutoutLook remove;
    remove.background = CameraBackground::removed();
    const Pixels removed = CutoutMath::prepareBackground(camera, 16, 8, remove, nobody, nullptr);
    EXPECT_EQ(removed[0], 200);
    EXPECT_EQ(removed[3], 0) << "the background turns transparent, the colours stay";
}

TEST(CutoutMath, ShadowFallsOnlyInTheCrescentBesideTheBubble)
{
    Pixels canvas = opaque(120, 120, 200);
    // The bubble fills columns and rows 10 to 109. Its shadow is shifted right and down and
    // painted only where the bubble does not cover it; here it halves 200 to 100.
    CutoutMath::paintShadow(canvas, 120, 10, 10, 100, 100, BubbleShape::circle, 0.22);
    const auto value = [&](std::int64_t x, std::int64_t y) { return canvas[static_cast<std::size_t>((y * 120 + x) * 4)]; };
    EXPECT_EQ(value(60, 60), 200) << "under the bubble";
    EXPECT_EQ(value(60, 113), 100) << "below the bubble";
    EXPECT_EQ(value(113, 60), 100) << "right of it";
    // This point is inside the bubble's bounding box but outside its circle: about 68 pixels from
    // the centre, against a radius of 50.
    EXPECT_EQ(value(12, 12), 200) << "above and left there is none";
    EXPECT_EQ(value(117, 117), 200) << "past the shifted ellipse";
    EXPECT_EQ(canvas[(60 * 120 + 113) * 4 + 3], 255) << "alpha untouched";
}

// A 5 × 4 picture: a person of alpha 255 in the 3 × 3 block at the left, clear elsewhere. The
// rim is the person's pixels beside a clear one; the picture's own border is no rim.
TEST(CutoutMath, RimIsTheSilhouettesInnerEdgeAndBoxesReadIt)
{
    constexpr std::int64_t width = 5;
    constexpr std::int64_t height = 4;
    Pixels pixels(width * height * 4, 0);
    for (std::int64_t y = 0; y < 3; ++y)
        for (std::int64_t x = 0; x < 3; ++x)
            pixels[static_cast<std::size_t>((y * width + x) * 4 + 3)] = 255;
    const CutoutLook look = lookWith(0.35, 0.45);
    const Pixels rim = CutoutMath::rimAlphas(pixels, width, height, look);
    ASSERT_EQ(rim.size(), static_cast<std::size_t>(width * height));
    const std::string expected = "..X.."
                                 "..X.."
                                 "XXX.."
                                 ".....";
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            SCOPED_TRACE(::testing::Message() << x << "," << y);
            const bool edge = expected[static_cast<std::size_t>(y * width + x)] == 'X';
            EXPECT_EQ(rim[static_cast<std::size_t>(y * width + x)], edge ? 255 : 0);
        }
    }
    // The box's end column and row are exclusive: this one reads columns 0 and 1, and would
    // already meet the rim if column 2 counted.
    EXPECT_EQ(CutoutMath::footprintBorder(rim, width, height, 0, 0, 2, 2), (CutoutMath::Footprint {false, 0}))
        << "the person's inside";
    // Three of the four pixels in this box are rim, yet the result is 255, so the value is not
    // averaged over the box.
    EXPECT_EQ(CutoutMath::footprintBorder(rim, width, height, 1, 1, 3, 3), (CutoutMath::Footprint {true, 255}));
    EXPECT_EQ(CutoutMath::footprintBorder(rim, width, height, -4, -4, 99, 99), (CutoutMath::Footprint {true, 255}))
        << "a box is clamped into the picture";
    EXPECT_EQ(CutoutMath::footprintBorder(rim, width, height, 3, 0, 3, 4), (CutoutMath::Footprint {false, 0})) << "empty box";
}

} // namespace
} // namespace ostrel
