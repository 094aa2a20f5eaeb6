/*
 * Checks the arithmetic that turns a bubble's corner fractions into pixel origins and a dragged
 * pixel position back into fractions, along with snapping, preview mapping and how much of a
 * bubble must stay visible. A fraction from 0 to 1 runs between the margins, while values down to
 * -1 or up to 2 hang the box past an edge. Most expected values are fixed numbers worked out
 * beforehand; one mask test compares against a brute-force scan instead. The tests share no state
 * and can run in any order.
 */
#include "Studio/BubbleDrag.hpp"
#include "Studio/BubbleSnap.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ostrel {
namespace {

using Point = BubbleLayouts::Point;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(BubbleDrag, OriginPlacesTheBoxWithinItsMarginOrPastAnEdge)
{
    EXPECT_EQ(BubbleDrag::margin(1920, 1080, 422, 236), 8);
    // A box 1910 wide leaves 10 columns, fewer than the 16 that two margins of 8 would take, so
    // the margin drops to 0.
    EXPECT_EQ(BubbleDrag::margin(1920, 1080, 1910, 236), 0);
    struct Case {
        double corner;
        std::int64_t origin;
    };
    // The travel is 1920 - 422 - 2 * 8 = 1482, so 0.5 gives 8 + 741 = 749. At -1 the origin is 48
    // - 422 = -374 and at 2 it is 1920 - 48 = 1872, which leaves 48 columns on the display either
    // way. NaN lands where 1 does.
    const Case cases[] = {{1, 1490}, {0, 8}, {0.5, 749}, {-1, -374}, {2, 1872}, {nan, 1490}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.corner);
        EXPECT_EQ(BubbleDrag::origin(item.corner, 1920, 422, 8, 0, 0), item.origin);
    }
    // A cutout's picture of 225 columns at offset 98 keeps its own 48 columns on the display.
    EXPECT_EQ(BubbleDrag::origin(-1, 1920, 422, 8, 98, 225), -275);
}

TEST(BubbleDrag, DraggedBoxSnapsAndHangsPastEdges)
{
    // A value 0.05 away from 0 or 0.5 snaps to it, whereas 1.09 is far enough past the edge to
    // stay as it is.
    EXPECT_DOUBLE_EQ(BubbleDrag::limited(-0.05), 0);
    EXPECT_DOUBLE_EQ(BubbleDrag::limited(0.45), 0.5);
    EXPECT_DOUBLE_EQ(BubbleDrag::limited(-3), -1);
    EXPECT_DOUBLE_EQ(BubbleDrag::limited(1.09), 1.09);

    struct Case {
        double x;
        std::int64_t box;
        double expected;
    };
    // Within the travel the fraction is (x - 8) / 1482, so 742 gives about 0.495 and snaps to 0.5.
    // Past an edge the overhang is divided by the box width instead: -200 gives -208 / 422. The
    // 3000 case stops at origin 1872, which is 382 beyond 1490.
    const Case cases[] = {
        {9, 422, 0}, {742, 422, 0.5}, {400, 422, 392.0 / 1482}, {7.6, 422, 0}, {-200, 422, -208.0 / 422},
        {-30, 40, 0}, // small boxes never leave the travel by dragging
        {3000, 422, 382.0 / 422 + 1}, // held to 48 visible columns
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.x);
        const Point point = BubbleDrag::corner(item.x, 836, 1920, 1080, item.box, item.box == 40 ? 40 : 236,
            Point {0.3, 0.3}, 0, 0, 0, 0);
        EXPECT_NEAR(point.x, item.expected, 1e-9);
    }
    // Degenerate input keeps the current point, clamped.
    EXPECT_EQ(BubbleDrag::corner(nan, 10, 1920, 1080, 422, 236, Point {5, nan}, 0, 0, 0, 0), (Point {2, 1}));
    EXPECT_EQ(BubbleDrag::corner(10, 10, 3, 1080, 2, 2, Point {0.4, 0.4}, 0, 0, 0, 0), (Point {0.4, 0.4}));

    EXPECT_EQ(BubbleDrag::nudged(Point {2, 0.5}, 0.08, 0), (Point {2, 0.5}));
    // NaN counts as 1 before the step is added. The resulting 0.98 is not snapped back to 1, so a
    // small nudge can leave an edge.
    const Point nudged = BubbleDrag::nudged(Point {nan, 0}, -0.02, 0.02);
    EXPECT_DOUBLE_EQ(nudged.x, 0.98);
    EXPECT_DOUBLE_EQ(nudged.y, 0.02);
}

TEST(BubbleDrag, MapsPreviewPointsToCanvasPixels)
{
    // The aspect is kept: 400 * 720 / 1280 = 225 rows. All 175 spare rows come before the picture
    // in y, while the narrow picture below splits its spare columns and rounds 87.5 down to 87.
    EXPECT_EQ(BubbleDrag::picture(400, 400, 1280, 720), (LayoutSlot {0, 175, 400, 225}));
    EXPECT_EQ(BubbleDrag::picture(400, 400, 720, 1280), (LayoutSlot {87, 0, 225, 400}));
    // With no source width there is no aspect to keep, so the whole view is returned.
    EXPECT_EQ(BubbleDrag::picture(400, 400, 0, 720), (LayoutSlot {0, 0, 400, 400}));

    using Mapped = std::optional<std::pair<double, double>>;
    // The picture is 562.5 high in this view and starts at 218.75, so y = 100 misses it. With both
    // flags false there is no result, the first flag holds the point to the edge, and the second
    // keeps the overshoot: (100 - 218.75) * 1080 / 562.5 = -228.
    EXPECT_EQ(BubbleDrag::picturePoint(500, 100, 1000, 1000, 1920, 1080, false, false), Mapped {});
    EXPECT_EQ(BubbleDrag::picturePoint(500, 100, 1000, 1000, 1920, 1080, true, false), (Mapped {{960, 0}}));
    const auto past = BubbleDrag::picturePoint(500, 100, 1000, 1000, 1920, 1080, false, true);
    ASSERT_TRUE(past.has_value());
    EXPECT_DOUBLE_EQ(past->first, 960);
    EXPECT_NEAR(past->second, -228, 1e-9);
    EXPECT_EQ(BubbleDrag::picturePoint(500, nan, 1000, 1000, 1920, 1080, true, true), Mapped {});
    EXPECT_EQ(BubbleDrag::canvasPoint(960, 540, 1920, 1080, 1280, 720), (Mapped {{640, 360}}));
    EXPECT_EQ(BubbleDrag::canvasPoint(960, 540, 0, 1080, 1280, 720), Mapped {});

    const LayoutSlot slot {100, 100, 200, 200};
    // Slots are half-open: 100 is inside, but 100 + 200 = 300 is not, on either axis.
    EXPECT_TRUE(BubbleDrag::contains(100, 100, slot));
    EXPECT_FALSE(BubbleDrag::contains(300, 150, slot));
    EXPECT_FALSE(BubbleDrag::contains(150, 300, slot));
    EXPECT_FALSE(BubbleDrag::contains(150, 150, LayoutSlot {100, 100, 0, 200}));

    EXPECT_TRUE(BubbleDrag::places(StudioLayout::smart, true));
    EXPECT_FALSE(BubbleDrag::places(StudioLayout::pip, false));
    EXPECT_FALSE(BubbleDrag::places(StudioLayout::grid, true));
}

TEST(BubbleDrag, MaskVisibleNeedsFortyEightCoveredPixelsEachWay)
{
    for (const BubbleShape shape : {BubbleShape(BubbleShape::circle), BubbleShape(BubbleShape::square)}) {
        SCOPED_TRACE(shape.rawValue());
        // At -352 the last 48 of 400 columns remain on the display; one step further leaves 47.
        EXPECT_TRUE(BubbleDrag::maskVisible(-352, 100, 1920, 1080, 400, 400, shape, 0.22));
        EXPECT_FALSE(BubbleDrag::maskVisible(-353, 100, 1920, 1080, 400, 400, shape, 0.22));
    }
    EXPECT_FALSE(BubbleDrag::maskVisible(-400, 100, 1920, 1080, 400, 400, BubbleShape::square, 0.22));
}

// The halving path for large visible spans must give the answer of the plain pixel scan.
TEST(BubbleDrag, MaskVisibleAgreesWithAPixelScan)
{
    const auto scanned = [](std::int64_t ox, std::int64_t oy, std::int64_t dw, std::int64_t dh, std::int64_t w,
                             std::int64_t h, BubbleShape shape, double radius) {
        // The bounds start inverted, so a scan that meets no covered pixel fails right >= left.
        // Extents are compared rather than pixel counts, and a side shorter than 48 has to show in
        // full.
        std::int64_t left = w, right = -1, top = h, bottom = -1;
        for (std::int64_t y = 0; y < h; ++y) {
            for (std::int64_t x = 0; x < w; ++x) {
                if (ox + x < 0 || ox + x >= dw || oy + y < 0 || oy + y >= dh
                    || !BubbleShape::covers(x, y, w, h, shape, radius))
                    continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        return right >= left && right - left + 1 >= std::min(w, std::int64_t {48})
            && bottom - top + 1 >= std::min(h, std::int64_t {48});
    };
    for (const BubbleShape shape : {BubbleShape(BubbleShape::circle), BubbleShape(BubbleShape::roundedSquare)}) {
        for (const std::int64_t size : {60, 150, 240}) {
            // Offsets start with the box wholly off the display and end with it wholly inside,
            // cutting it at the left and top edges. Size 60 gives a height of 45, which exercises
            // the limit for short sides.
            for (std::int64_t ox = -size; ox <= 20; ox += 7) {
                for (std::int64_t oy = -size; oy <= 20; oy += 9) {
                    ASSERT_EQ(BubbleDrag::maskVisible(ox, oy, 300, 200, size, size * 3 / 4, shape, 0.3),
                        scanned(ox, oy, 300, 200, size, size * 3 / 4, shape, 0.3))
                        << shape.rawValue() << " " << size << " at " << ox << "," << oy;
                }
            }
        }
    }
}

TEST(BubbleDrag, SeatedPullsOnlyRoundBubblesPastACorner)
{
    // Only a 20 by 20 corner of the box is on the display here, and the circle covers none of it.
    const auto [x, y] = BubbleDrag::seated(-380, -380, 1920, 1080, 400, 400, BubbleShape::circle, 0.22);
    EXPECT_EQ(x, y); // pulled diagonally
    EXPECT_GT(x, -380);
    EXPECT_TRUE(BubbleDrag::maskVisible(x, y, 1920, 1080, 400, 400, BubbleShape::circle, 0.22));
    // One pixel less would not be enough, so the pull is the smallest that works.
    EXPECT_FALSE(BubbleDrag::maskVisible(x - 1, y - 1, 1920, 1080, 400, 400, BubbleShape::circle, 0.22));

    using Origin = std::pair<std::int64_t, std::int64_t>;
    // A square keeps its origin even with 20 pixels showing, and so does a circle that is past one
    // edge only.
    EXPECT_EQ(BubbleDrag::seated(-380, -380, 1920, 1080, 400, 400, BubbleShape::square, 0.22), (Origin {-380, -380}));
    EXPECT_EQ(BubbleDrag::seated(-380, 300, 1920, 1080, 400, 400, BubbleShape::circle, 0.22), (Origin {-380, 300}));
    // Past the bottom-right corner the pull goes up and left.
    const auto [rx, ry] = BubbleDrag::seated(1900, 1060, 1920, 1080, 400, 400, BubbleShape::circle, 0.22);
    EXPECT_LT(rx, 1900);
    EXPECT_LT(ry, 1060);
}

TEST(BubbleSnap, SwapCornerMovesCounterClockwise)
{
    struct Case {
        Point from;
        Point to;
    };
    // A point is first rounded to a corner: {0.9, 0.2} counts as {1, 0} and moves on to {0, 0}.
    // Both 0.5 and NaN count as 1.
    const Case cases[] = {
        {{1, 1}, {1, 0}}, {{1, 0}, {0, 0}}, {{0, 0}, {0, 1}}, {{0, 1}, {1, 1}}, {{0.9, 0.2}, {0, 0}},
        {{nan, nan}, {1, 0}}, {{0.5, 0.5}, {1, 0}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(testing::Message() << item.from.x << "," << item.from.y);
        EXPECT_EQ(BubbleSnap::next(item.from), item.to);
    }
}

} // namespace
} // namespace ostrel
