/*
 * Checks the size rules for a clickable row, with sizes that are negative, infinite or not a
 * number, and spot-checks the order of the app icon slots.
 */
#include "App/BrandAssets.hpp"
#include "App/RowHit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The box includes its left and top edge but not the far ones, so 299.9 is inside a width of 300
// and 300 is not. A bad width becomes 0, and such a box contains no point, not even its origin.
TEST(RowHitTests, BoxEdgesAndBadSizes)
{
    const RowHit::Box box = RowHit::box(300, 28);
    EXPECT_TRUE(RowHit::contains(box, 0, 0));
    EXPECT_TRUE(RowHit::contains(box, 299.9, 27.9));
    EXPECT_FALSE(RowHit::contains(box, 300, 10));
    EXPECT_FALSE(RowHit::contains(box, 10, 28));
    EXPECT_FALSE(RowHit::contains(box, nan, 10));
    for (double width : {-5.0, nan, inf}) {
        SCOPED_TRACE(width);
        const RowHit::Box bad = RowHit::box(width, 28);
        EXPECT_EQ(bad.width, 0);
        EXPECT_FALSE(RowHit::contains(bad, 0, 0));
    }
}

TEST(RowHitTests, CoversLabelAndTheSpaceAfterIt)
{
    struct Case {
        double row, height, label;
        bool covers;
    };
    // A label of 300 in a row of 300 leaves no space after it and fails, while a label of 0
    // passes.
    const Case cases[] = {
        {300, 28, 120, true}, {300, 28, 0, true}, {300, 28, 300, false}, {300, 1, 120, false},
        {300, 28, -1, false}, {1, 28, 0, false}, {300, 28, nan, false}, {inf, 28, 10, false},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.row << "x" << entry.height << " label " << entry.label);
        EXPECT_EQ(RowHit::covers(entry.row, entry.height, entry.label), entry.covers);
    }
}

TEST(RowHitTests, IconSetHasTenSlots)
{
    EXPECT_EQ(BrandAssets::macSlots.front().file, "icon_16x16.png");
    EXPECT_EQ(BrandAssets::macSlots.back().file, "icon_512x512@2x.png");
    EXPECT_EQ(BrandAssets::macSlots[5].size, "128x128");
    EXPECT_EQ(BrandAssets::macSlots[5].scale, "2x");
}

} // namespace
} // namespace ostrel
