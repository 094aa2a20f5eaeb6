/*
 * Checks the geometry and naming of the bubble shapes without touching any file. Two parsers are
 * compared: a lenient one for typed names and a strict one for stored raw values. The remaining
 * tests ask which pixels of a box a shape covers, first as a run of columns per row, then pixel by
 * pixel, then as an outline of a given thickness. The outline follows from coverage, so a change
 * to the covering rule shifts the expected numbers in several tests.
 */
#include "Takes/BubbleShape.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ostrel {
namespace {

using Columns = std::optional<std::pair<std::int64_t, std::int64_t>>;

TEST(BubbleShape, ParsesLenientNamesAndExactRawValues)
{
    struct Case {
        const char* text;
        std::optional<BubbleShape> parsed;
    };
    // Parsing ignores case and outer whitespace and accepts aliases and ratios. An unknown name
    // gives nullopt and not a default, which leaves the fallback to the caller.
    const Case cases[] = {
        {"  Rounded Square\n", BubbleShape::roundedSquare},
        {"16:9", BubbleShape::widescreen},
        {"wide", BubbleShape::widescreen},
        {"1:1", BubbleShape::square},
        {"ROUND", BubbleShape::roundedSquare},
        {"rounded_square", BubbleShape::roundedSquare},
        {"9:16", BubbleShape::portrait},
        {"Circle", BubbleShape::circle},
        {"cutout", BubbleShape::cutout},
        {"oval", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(BubbleShape::parse(item.text), item.parsed);
    }
    EXPECT_EQ(BubbleShape::fromRawValue("rounded-square"), BubbleShape::roundedSquare);
    // The strict parser takes neither another case nor a leading space. The loop below checks that
    // each shape's raw value reads back as the same shape.
    EXPECT_EQ(BubbleShape::fromRawValue("Circle"), std::nullopt);
    EXPECT_EQ(BubbleShape::fromRawValue(" circle"), std::nullopt);
    EXPECT_EQ(BubbleShape(BubbleShape::roundedSquare).label(), "Round");
    for (const auto shape : BubbleShape::allCases)
        EXPECT_EQ(BubbleShape::fromRawValue(BubbleShape(shape).rawValue()), shape);
}

TEST(BubbleShape, CircleRowsCoverTheColumnsInsideTheCircle)
{
    EXPECT_EQ(BubbleShape::coveredColumns(50, 100, 100, BubbleShape::circle, 0.22), (Columns {{0, 99}}));
    // Pixels are tested at their centres. In row 0 the centre is 49.5 above the middle, so a
    // radius of 50 leaves sqrt(2500 - 2450.25), about 7.05, to each side: column 43 is 6.5 away
    // and is in, column 42 is 7.5 away and is out.
    EXPECT_EQ(BubbleShape::coveredColumns(0, 100, 100, BubbleShape::circle, 0.22), (Columns {{43, 56}}));
    EXPECT_EQ(BubbleShape::coveredColumns(99, 100, 100, BubbleShape::circle, 0.22), (Columns {{43, 56}}));
    EXPECT_EQ(BubbleShape::coveredColumns(-1, 100, 100, BubbleShape::circle, 0.22), std::nullopt);
    EXPECT_EQ(BubbleShape::coveredColumns(3, 0, 100, BubbleShape::square, 0.22), std::nullopt);
    // A square does not check the row against the box, so row -40 still gives the full width of 7.
    // The circle returns nullopt for row -1, and a box without width has no columns for any row.
    EXPECT_EQ(BubbleShape::coveredColumns(-40, 7, 3, BubbleShape::square, 0.22), (Columns {{0, 6}}));

    // In a 200 × 100 box the circle reaches the left end at mid height, so it stretches with the
    // box and is not a centred disc 100 wide.
    EXPECT_TRUE(BubbleShape::covers(0, 50, 200, 100, BubbleShape::circle, 0));
    EXPECT_FALSE(BubbleShape::covers(0, 0, 200, 100, BubbleShape::circle, 0));
    EXPECT_TRUE(BubbleShape::covers(-5, 0, 10, 10, BubbleShape::square, 0));
    EXPECT_FALSE(BubbleShape::covers(-5, 0, 10, 10, BubbleShape::circle, 0));
}

TEST(BubbleShape, RoundedSquareCornerRadiusFollowsItsFraction)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (std::int64_t y = 0; y < 100; ++y) {
        for (std::int64_t x = 0; x < 100; ++x) {
            ASSERT_TRUE(BubbleShape::covers(x, y, 100, 100, BubbleShape::roundedSquare, 0));
            // The two ends of the fraction: 0 covers the whole box, corners included, and 0.5
            // gives exactly the circle in a square box.
            ASSERT_EQ(BubbleShape::covers(x, y, 100, 100, BubbleShape::roundedSquare, 0.5),
                BubbleShape::covers(x, y, 100, 100, BubbleShape::circle, 0));
        }
    }
    // A non-finite fraction is 0.22 of the shorter side: 22 pixels, in 100 × 100 and 300 × 100 alike.
    for (const double radius : {nan, infinity}) {
        EXPECT_EQ(BubbleShape::coveredColumns(0, 100, 100, BubbleShape::roundedSquare, radius),
            BubbleShape::coveredColumns(0, 100, 100, BubbleShape::roundedSquare, 0.22));
        EXPECT_EQ(BubbleShape::coveredColumns(0, 300, 100, BubbleShape::roundedSquare, radius),
            BubbleShape::coveredColumns(0, 300, 100, BubbleShape::roundedSquare, 0.22));
    }
    // With a radius of 22, row 0 lies 21.5 above the corner's centre, which leaves sqrt(484 -
    // 462.25), about 4.66. The run starts at the first pixel centre past 22 - 4.66 = 17.34, which
    // is column 17, and mirrors to 299 - 17 = 282.
    EXPECT_EQ(BubbleShape::coveredColumns(0, 300, 100, BubbleShape::roundedSquare, 0.22), (Columns {{17, 282}}));
}

// The compositor copies the runs of coveredColumns and paints the outline from covers, so the two
// must agree on every pixel of every box.
TEST(BubbleShape, CoveredColumnsAgreeWithCoversPixelForPixel)
{
    for (const BubbleShape shape : {BubbleShape(BubbleShape::circle), BubbleShape(BubbleShape::roundedSquare)}) {
        for (const double radius : {0.0, 0.001, 0.22, 0.37, 0.5, 2.0}) {
            for (std::int64_t width = 1; width <= 41; width += 4) {
                for (std::int64_t height = 1; height <= 41; height += 5) {
                    // One row above and one below the box are included, so the two functions must
                    // also agree outside it.
                    for (std::int64_t y = -1; y <= height; ++y) {
                        std::optional<std::int64_t> first;
                        std::int64_t last = -1;
                        for (std::int64_t x = 0; x < width; ++x) {
                            if (!BubbleShape::covers(x, y, width, height, shape, radius))
                                continue;
                            first = first.value_or(x);
                            last = x;
                        }
                        // The first and last covered columns describe the whole row because these
                        // shapes have no gaps along a row. A row without covered pixels must give
                        // nullopt, not an empty pair.
                        const Columns expected = first ? Columns {{*first, last}} : std::nullopt;
                        ASSERT_EQ(BubbleShape::coveredColumns(y, width, height, shape, radius), expected)
                            << shape.rawValue() << " " << width << "x" << height << " row " << y << " r " << radius;
                    }
                }
            }
        }
    }
    // An odd size puts the centre of row 540 exactly on the middle line, and the outermost pixel
    // centres are 540 away with a radius of 540.5, so the full row is covered.
    EXPECT_EQ(BubbleShape::coveredColumns(540, 1081, 1081, BubbleShape::circle, 0), (Columns {{0, 1080}}));
}

TEST(BubbleShape, OutlineIsTheCoveredBandAlongTheEdge)
{
    for (std::int64_t y = 0; y < 10; ++y) {
        for (std::int64_t x = 0; x < 10; ++x) {
            // A thickness of 2 in a box of 10 marks rows and columns 0, 1, 8 and 9.
            const bool edge = x < 2 || y < 2 || x > 7 || y > 7;
            ASSERT_EQ(BubbleShape::onBorder(x, y, 10, 10, BubbleShape::widescreen, 0, 2), edge) << x << "," << y;
            // A thickness of zero or less draws the same outline as 1.
            ASSERT_EQ(BubbleShape::onBorder(x, y, 10, 10, BubbleShape::square, 0, 0),
                BubbleShape::onBorder(x, y, 10, 10, BubbleShape::square, 0, 1));
            ASSERT_EQ(BubbleShape::onBorder(x, y, 10, 10, BubbleShape::square, 0, -3),
                BubbleShape::onBorder(x, y, 10, 10, BubbleShape::square, 0, 1));
        }
    }
    EXPECT_FALSE(BubbleShape::onBorder(0, 0, 100, 100, BubbleShape::circle, 0, 1)); // outside the circle
    EXPECT_TRUE(BubbleShape::onBorder(0, 50, 100, 100, BubbleShape::circle, 0, 1));  // box edge
    // In row 1 the circle reaches about 12.16 from the middle: column 38 is 11.5 away and covered,
    // column 37 is 12.5 away and not.
    EXPECT_TRUE(BubbleShape::onBorder(38, 1, 100, 100, BubbleShape::circle, 0, 1));  // its left is uncovered
    // The pixel above, column 43 of row 0, is still covered, as are the neighbours on both sides,
    // so this one is interior.
    EXPECT_FALSE(BubbleShape::onBorder(43, 1, 100, 100, BubbleShape::circle, 0, 1));
    // Four rows up from row 3 is row -1, outside the circle, so row 3 is the last outline row
    // here.
    EXPECT_TRUE(BubbleShape::onBorder(50, 3, 100, 100, BubbleShape::circle, 0, 4));
    EXPECT_FALSE(BubbleShape::onBorder(50, 50, 100, 100, BubbleShape::circle, 0, 4));
}

} // namespace
} // namespace ostrel
