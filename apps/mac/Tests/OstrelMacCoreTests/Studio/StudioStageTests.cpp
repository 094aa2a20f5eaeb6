#include "Studio/StudioStage.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ostrel {
namespace {

using Box = StudioStage::Box;

TEST(StudioStage, FitsThePictureAndMapsTheSlot)
{
    const auto fitted = StudioStage::fitted(960, 1000, 1920, 1080);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(*fitted, (Box {0, 230, 960, 540}));
    EXPECT_EQ(StudioStage::fitted(960, 1000, 0, 1080), std::nullopt);
    EXPECT_EQ(StudioStage::fitted(std::numeric_limits<double>::infinity(), 1000, 1920, 1080), std::nullopt);
    EXPECT_EQ(StudioStage::dragHandle(*fitted, 1920, 1080, {1440, 810, 480, 270}), (Box {720, 635, 240, 135}));
    EXPECT_EQ(StudioStage::dragHandle(*fitted, 1920, 1080, {1440, 810, 0, 270}), std::nullopt);
}

TEST(StudioStage, ResizeHandleSitsInTheCoveredPartOfACutout)
{
    const Box oneToOne {0, 0, 1920, 1080};
    const LayoutSlot slot {100, 100, 400, 400};
    // A wide camera picture covers the full width and the bottom 225 pixels: the grip's corner
    // lies in that part, so the 16-pixel handle sits flush with its bottom edge.
    const auto wide = StudioStage::resizeHandle(oneToOne, 1920, 1080, slot, BubbleShape::cutout, 1280, 720);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width, 16);
    EXPECT_GE(wide->y, 100 + 400 - 225);
    EXPECT_LE(wide->y + wide->height, 500);
    const auto tall = StudioStage::resizeHandle(oneToOne, 1920, 1080, slot, BubbleShape::cutout, 720, 1280);
    ASSERT_TRUE(tall);
    EXPECT_GE(tall->x, 100 + (400 - 225) / 2);
    EXPECT_LE(tall->x + tall->width, 100 + (400 - 225) / 2 + 225);

    // Scaled down by ten, the 16-pixel grip is 1.6 points: raised to 12.
    const Box tenth {0, 0, 192, 108};
    const auto small = StudioStage::resizeHandle(tenth, 1920, 1080, slot, BubbleShape::square, 0, 0);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 12);
    EXPECT_DOUBLE_EQ(small->x, 50 - 12);
    EXPECT_EQ(StudioStage::resizeHandle(tenth, 1920, 1080, {0, 0, 20, 20}, BubbleShape::square, 0, 0), std::nullopt);
}

TEST(StudioStage, ResizeHandleNeverOutgrowsItsHost)
{
    // A 1280×128 picture in a 400-pixel slot covers 40 pixels: 1.2 points at a twentieth scale.
    const Box twentieth {0, 0, 96, 54};
    const auto handle = StudioStage::resizeHandle(twentieth, 1920, 1080, {0, 0, 400, 400}, BubbleShape::cutout, 1280, 128);
    ASSERT_TRUE(handle);
    EXPECT_DOUBLE_EQ(handle->height, 2.0);
    EXPECT_EQ(handle->width, 12);
}

} // namespace
} // namespace ostrel
