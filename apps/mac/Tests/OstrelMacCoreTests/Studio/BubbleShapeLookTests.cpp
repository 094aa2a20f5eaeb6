/*
 * Checks the pure functions behind a bubble's look: clamping its settings, choosing the source
 * window that fills a slot, sizing the cutout canvas and reading settings from JSON. Non-finite
 * and out-of-range input is turned into usable values rather than reported as an error. No files
 * are involved, and each test stands alone.
 */
#include "Studio/BubbleShapeLook.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace ostrel {
namespace {

using BubbleShapeLook::Paint;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(BubbleShapeLook, ClampReplacesNonFiniteValuesAndHoldsRanges)
{
    const Paint wild {3, 0.1, -2, 0, 0.9, 100, -1, nan, infinity, true};
    // Finite values move to the nearest limit, while NaN and infinity go to the field's standard
    // value: 0.35 for the edge and 0.45 for the threshold, not the top of their ranges.
    EXPECT_EQ(BubbleShapeLook::clamp(wild), (Paint {2.5, 0.5, -1, 0, 0.5, 64, 0, 0.35, 0.45, true}));
    Paint radius;
    radius.radius = nan;
    EXPECT_DOUBLE_EQ(BubbleShapeLook::clamp(radius).radius, 0.22);
    radius.radius = -0.1;
    EXPECT_DOUBLE_EQ(BubbleShapeLook::clamp(radius).radius, 0);
    EXPECT_DOUBLE_EQ(BubbleShapeLook::standard(BubbleShape::circle).radius, 0.5);
    EXPECT_DOUBLE_EQ(BubbleShapeLook::standard(BubbleShape::cutout).radius, 0);
    EXPECT_DOUBLE_EQ(BubbleShapeLook::standard(BubbleShape::portrait).radius, 0.22);

    Paint zoomed;
    zoomed.scale = 1.5;
    // The same scale of 1.5 counts as zoomed only when the flag is true. Even then, a pan of
    // 0.0005 is too small to count.
    EXPECT_FALSE(BubbleShapeLook::zooms(zoomed, false));
    EXPECT_TRUE(BubbleShapeLook::zooms(zoomed, true));
    Paint nudged;
    nudged.panY = 0.0005;
    EXPECT_FALSE(BubbleShapeLook::zooms(nudged, true));

    EXPECT_TRUE(BubbleShapeLook::showsPan(BubbleShape::circle));
    EXPECT_FALSE(BubbleShapeLook::showsPan(BubbleShape::roundedSquare));
    EXPECT_TRUE(BubbleShapeLook::showsCorners(BubbleShape::roundedSquare));
    EXPECT_TRUE(BubbleShapeLook::showsCutout(BubbleShape::cutout));
    EXPECT_FALSE(BubbleShapeLook::showsCrop(BubbleShape::widescreen));
}

TEST(BubbleShapeLook, PictureWindowZoomsAndPansInsideTheSource)
{
    struct Case {
        const char* label;
        std::int64_t sourceWidth, sourceHeight, slotWidth, slotHeight;
        double crop, scale, panX, panY;
        FrameWindow window;
    };
    // The base window is the largest one with the slot's aspect, centred: (1920 - 1080) / 2 = 420.
    // Crop and scale multiply, so 2.5 * 3 = 7.5 shrinks 1080 to 144, but a product below 1 never
    // widens the window. Pan covers the spare room on each side: at crop 2, a pan of 1 moves x
    // from 690 to 1920 - 540 = 1380. In the non-finite case the window fills the height, so a
    // vertical pan has no room to move it.
    const Case cases[] = {
        {"plain", 1920, 1080, 400, 400, 1, 1, 0, 0, {420, 0, 1080, 1080}},
        {"crop 2", 1920, 1080, 400, 400, 2, 1, 0, 0, {690, 270, 540, 540}},
        {"crop 2 pan right", 1920, 1080, 400, 400, 2, 1, 1, 0, {1380, 270, 540, 540}},
        {"crop 2 pan to the corner", 1920, 1080, 400, 400, 2, 1, -1, -1, {0, 0, 540, 540}},
        {"crop 0.5 is the whole aspect window", 1920, 1080, 400, 400, 0.5, 1, 0, 0, {420, 0, 1080, 1080}},
        {"deepest zoom", 1920, 1080, 400, 400, 2.5, 3, 0, 0, {888, 468, 144, 144}},
        {"non-finite values", 1920, 1080, 400, 400, nan, infinity, 0, 5, {420, 0, 1080, 1080}},
        {"same aspect", 1920, 1080, 640, 360, 1, 1, 0, 0, {0, 0, 1920, 1080}},
        {"taller slot", 1280, 720, 300, 600, 1, 1, 0, 0, {460, 0, 360, 720}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(BubbleShapeLook::pictureWindow(item.sourceWidth, item.sourceHeight, item.slotWidth, item.slotHeight,
                      item.crop, item.scale, item.panX, item.panY),
            item.window);
    }
}

TEST(BubbleShapeLook, CutoutCanvasNeverOutgrowsTheFrame)
{
    EXPECT_DOUBLE_EQ(BubbleShapeLook::cutoutCanvasSize(0.22, 1, 1920, 1080), 0.22);
    // The product 0.6 * 3 = 1.8 is held to the frame's height over its width, 1080 / 1920 =
    // 0.5625. A frame without dimensions gets the same limit.
    EXPECT_DOUBLE_EQ(BubbleShapeLook::cutoutCanvasSize(0.6, 3, 1920, 1080), 0.5625);
    EXPECT_DOUBLE_EQ(BubbleShapeLook::cutoutCanvasSize(0.6, 3, 0, 0), 0.5625);
    // A NaN size becomes 0.34 here, not the 0.22 that the shape book uses.
    EXPECT_DOUBLE_EQ(BubbleShapeLook::cutoutCanvasSize(nan, 1, 1920, 1080), 0.34);
}

TEST(BubbleShapeLook, ReadingTakesNumbersAndFallsBackFieldByField)
{
    Paint fallback;
    fallback.crop = 9; // the result is clamped, the fallback too
    fallback.shadow = true;
    const Paint clampedFallback = BubbleShapeLook::clamp(fallback);
    EXPECT_EQ(BubbleShapeLook::reading(nlohmann::json::object(), fallback), clampedFallback);
    // A JSON boolean is taken as a number, so true reads as 1. The string "2" is not converted,
    // and the clamped fallback of 2.5 applies.
    EXPECT_DOUBLE_EQ(BubbleShapeLook::reading({{"crop", true}}, fallback).crop, 1);
    EXPECT_DOUBLE_EQ(BubbleShapeLook::reading({{"crop", "2"}}, fallback).crop, 2.5);
    // Present fields override the fallback one at a time: a shadow of 0 turns off the fallback's
    // true, and the threshold of 7 is held to 1.
    const Paint read = BubbleShapeLook::reading(
        {{"pan_x", -0.5}, {"feather_opacity", 0.3}, {"shadow", 0}, {"threshold", 7}}, fallback);
    EXPECT_DOUBLE_EQ(read.panX, -0.5);
    EXPECT_DOUBLE_EQ(read.featherOpacity, 0.3);
    EXPECT_DOUBLE_EQ(read.threshold, 1);
    EXPECT_FALSE(read.shadow);
}

} // namespace
} // namespace ostrel
