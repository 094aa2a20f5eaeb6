/*
 * Covers the bubble's size from three sides: the fraction with its limits, label and resize grip,
 * the conversion between points, fractions and pixels, and the file rows that hold both. A
 * fraction belongs to one display, whereas points are shared and so are written to every row. The
 * first tests are pure arithmetic, and the store tests write rows to the test home and read them
 * back. Non-finite input appears throughout, because a NaN that got through would defeat the range
 * limits.
 */
#include "Studio/BubbleMeasure.hpp"
#include "Studio/BubbleSize.hpp"
#include "Studio/BubbleSizeStore.hpp"
#include "Support/FakeFileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace ostrel {
namespace {

using testing::TestHome;
using testing::ThrowsError;
using BubbleSize::SizeError;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

std::filesystem::path bubbleFile()
{
    return BubbleSizeStore::file(TestHome::path());
}

nlohmann::json storedRows()
{
    return nlohmann::json::parse(testing::readText(bubbleFile()));
}

TEST(BubbleSize, LimitsStepsAndLabelsTheFraction)
{
    EXPECT_DOUBLE_EQ(BubbleSize::placed(0.2800000001), 0.28);
    // Only noise is removed: a difference of 1e-10 disappears while 0.281 is kept. For NaN, placed
    // gives 0.28, whereas clamp gives 0.22.
    EXPECT_DOUBLE_EQ(BubbleSize::placed(0.281), 0.281);
    EXPECT_DOUBLE_EQ(BubbleSize::placed(nan), 0.28);
    EXPECT_DOUBLE_EQ(BubbleSize::clamp(nan), 0.22);
    EXPECT_DOUBLE_EQ(BubbleSize::clamp(0.28), 0.28);
    EXPECT_DOUBLE_EQ(BubbleSize::stepped(0.59, 0.02), 0.60);
    EXPECT_DOUBLE_EQ(BubbleSize::stepped(0.12, -0.02), 0.12);
    // An infinite size is first replaced by 0.22 and then stepped to 0.24. A NaN step, on the next
    // line, leaves the size as it was.
    EXPECT_DOUBLE_EQ(BubbleSize::stepped(infinity, 0.02), 0.24);
    EXPECT_DOUBLE_EQ(BubbleSize::stepped(0.3, nan), 0.3);
    struct Case {
        double size;
        const char* label;
    };
    // The size is limited to 0.12 to 0.60 before it is labelled, so 0.005 reads 12%. Halves round
    // up: 12.5 becomes 13 and 22.5 becomes 23, where rounding to even would give 12 and 22.
    const Case cases[] = {{0.22, "22%"}, {0.125, "13%"}, {0.9, "60%"}, {0.005, "12%"}, {0.6049, "60%"},
        {0.225, "23%"}, {nan, "22%"}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.size);
        EXPECT_EQ(BubbleSize::percent(item.size), item.label);
    }
    EXPECT_DOUBLE_EQ(BubbleSize::resized(0.9, 0, 500, 1, BubbleSize::GripEdge::right), 0.6);
    // The drag is measured against the width: (200 - 100) / 1000 adds 0.1 at the right edge. At
    // the left edge the same movement shrinks the bubble to 0.2, since there it grows by moving
    // left.
    EXPECT_DOUBLE_EQ(BubbleSize::resized(0.3, 100, 200, 1000, BubbleSize::GripEdge::right), 0.4);
    EXPECT_DOUBLE_EQ(BubbleSize::resized(0.3, 100, 200, 1000, BubbleSize::GripEdge::left), 0.2);
    EXPECT_DOUBLE_EQ(BubbleSize::resized(nan, nan, 200, 1000, BubbleSize::GripEdge::left), 0.22);
}

TEST(BubbleSize, GripSitsInTheCornerNearestTheCanvasCentre)
{
    using Grip = std::optional<LayoutSlot>;
    // A box 31 wide is too narrow for a grip, however tall it is.
    EXPECT_EQ(BubbleSize::resizeGrip({0, 0, 31, 400}, BubbleShape::square, 1280, 720, 1920, 1080), Grip {});
    // The box lies up and left of the centre, so the grip goes bottom right, at 100 + 200 - 16 =
    // 284 on both axes.
    EXPECT_EQ(BubbleSize::resizeGrip({100, 100, 200, 200}, BubbleShape::square, 1280, 720, 1920, 1080),
        (Grip {{284, 284, 16, 16}}));
    // A cutout's picture (the box's bottom 237 rows) in the bottom-right area: grip top left.
    const LayoutSlot lowRight {1490, 650, 422, 422};
    // A 16:9 picture 422 wide is 237 high and sits on the bottom of its box, so its top is 650 +
    // 422 - 237 = 835. The grip has to follow the picture and not the empty part above it.
    EXPECT_EQ(BubbleSize::resizeGrip(lowRight, BubbleShape::cutout, 1280, 720, 1920, 1080),
        (Grip {{1490, 835, 16, 16}}));
    EXPECT_EQ(BubbleSize::gripEdge(lowRight, BubbleShape::cutout, 1280, 720, 1920, 1080), BubbleSize::GripEdge::left);
    const LayoutSlot highLeft {8, 8, 422, 422};
    EXPECT_EQ(BubbleSize::resizeGrip(highLeft, BubbleShape::cutout, 1280, 720, 1920, 1080),
        (Grip {{414, 414, 16, 16}}));
    EXPECT_EQ(BubbleSize::gripEdge(highLeft, BubbleShape::cutout, 1280, 720, 1920, 1080), BubbleSize::GripEdge::right);
    // A picture width of 0 puts the grip in the bottom-right corner of the box: 1490 + 422 - 16 =
    // 1896 and 650 + 422 - 16 = 1056.
    EXPECT_EQ(BubbleSize::resizeGrip(lowRight, BubbleShape::cutout, 0, 720, 1920, 1080),
        (Grip {{1896, 1056, 16, 16}}));

    // The grip covers 284 up to but not including 300, so its first pixel counts and x = 300 does
    // not.
    EXPECT_TRUE(BubbleSize::resizes(284, 284, {100, 100, 200, 200}, BubbleShape::square, 1280, 720, 1920, 1080));
    EXPECT_FALSE(BubbleSize::resizes(300, 290, {100, 100, 200, 200}, BubbleShape::square, 1280, 720, 1920, 1080));
    EXPECT_FALSE(BubbleSize::resizes(nan, 290, {100, 100, 200, 200}, BubbleShape::square, 1280, 720, 1920, 1080));
}

TEST(BubbleMeasure, ConvertsPointsFractionsAndPixels)
{
    const BubbleScreen laptop(2, 1512, 982, 2);
    // Zero and negative values are raised to 1 in the constructor, which keeps later divisions by
    // the width or scale defined.
    EXPECT_EQ(BubbleScreen(0, 0, -5, 0), BubbleScreen(1, 1, 1, 1));
    EXPECT_EQ(laptop.pixelWidth(), 3024);
    // The order of choice is the first points value, then the second, then the fraction of the
    // screen width: 0.22 × 1512 = 332.64. Zero and NaN count as not set, and without a screen the
    // fraction cannot be converted.
    EXPECT_NEAR(*BubbleMeasure::chosenPoints(0, std::nullopt, nan, laptop), 332.64, 1e-9);
    EXPECT_EQ(BubbleMeasure::chosenPoints(300, 200, 0.3, laptop), 300);
    EXPECT_EQ(BubbleMeasure::chosenPoints(nan, 200, 0.3, laptop), 200);
    EXPECT_EQ(BubbleMeasure::chosenPoints(0, std::nullopt, 0.3, std::nullopt), std::nullopt);
    EXPECT_DOUBLE_EQ(BubbleMeasure::points(nan, laptop), 0.22 * 1512);
    EXPECT_DOUBLE_EQ(BubbleMeasure::fraction(-1, laptop), 0.22);
    EXPECT_DOUBLE_EQ(BubbleMeasure::fraction(756, laptop), 0.5);

    EXPECT_EQ(BubbleMeasure::pixels(331, laptop), 662);
    // Pixel sizes are rounded down to an even number and are at least 2. Unset points give 332.64
    // × 2 = 665.28, hence 664.
    EXPECT_EQ(BubbleMeasure::pixels(0, laptop), 664);
    EXPECT_EQ(BubbleMeasure::pixels(0.5, BubbleScreen(1, 100, 100, 1)), 2);
    EXPECT_EQ(BubbleMeasure::pixels(663, BubbleScreen(1, 100, 100, 1)), 662);
    // A huge size must still end in a valid even integer, so it has to be limited before the
    // conversion from double.
    EXPECT_EQ(BubbleMeasure::pixels(1e300, laptop) % 2, 0);

    EXPECT_EQ(BubbleMeasure::spanPixels(331, 2, 1, 3024, 1964, 3024), 662);
    // The 662 screen pixels are scaled to the output width: 662 × 1920 / 3024 = 420.3, hence 420.
    // A factor of 1.5 gives 630, and a factor of 9 counts as 3, which gives 1260.
    EXPECT_EQ(BubbleMeasure::spanPixels(331, 2, 1, 1920, 1080, 3024), 420);
    EXPECT_EQ(BubbleMeasure::spanPixels(331, 2, 1.5, 1920, 1080, 3024), 630);
    EXPECT_EQ(BubbleMeasure::spanPixels(331, 2, 9, 1920, 1080, 3024), 1260);
}

TEST(BubbleSizeStore, ReadsTheDisplaySizeAndTheSharedPoints)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    EXPECT_DOUBLE_EQ(BubbleSizeStore::load(1, home, files), 0.22);
    testing::writeText(bubbleFile(), R"([
        {"display_id": 1, "size": 0.05},
        {"display_id": 2, "size": 0.9, "size_points": 310, "size_points_circle": -4},
        {"display_id": 3, "size": "0.3", "size_points": 280, "size_points_circle": 200}
    ])");
    // Display 0 reads the row of display 1, whose 0.05 is raised to the lower limit.
    EXPECT_DOUBLE_EQ(BubbleSizeStore::load(0, home, files), 0.12);
    EXPECT_DOUBLE_EQ(BubbleSizeStore::load(2, home, files), 0.60);
    EXPECT_DOUBLE_EQ(BubbleSizeStore::load(3, home, files), 0.22);
    EXPECT_EQ(BubbleSizeStore::loadPoints(1, home, files), std::nullopt);
    EXPECT_EQ(BubbleSizeStore::loadPoints(3, home, files), 280);
    // The shared value comes from the first row that has a usable one: row 1 has none, so row 2
    // supplies 310. For the circle, -4 in row 2 is passed over and row 3 supplies 200.
    EXPECT_EQ(BubbleSizeStore::loadSharedPoints(home, files), 310);
    EXPECT_EQ(BubbleSizeStore::loadLookPoints(BubbleShape::circle, home, files), 200);
    EXPECT_EQ(BubbleSizeStore::loadLookPoints(BubbleShape::portrait, home, files), std::nullopt);
}

TEST(BubbleSizeStore, SavesTheSizeAndSetsOrClearsPointsInEveryRow)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    EXPECT_THAT([&] { BubbleSizeStore::save(nan, 1, home, 300, false, files); },
        ThrowsError<SizeError>("camera size must be a finite number"));
    // Clearing a value that was never stored, or setting points for portrait, which has no points
    // of its own, must not create the file.
    BubbleSizeStore::saveLookPoints(BubbleShape::circle, std::nullopt, home, files);
    BubbleSizeStore::saveLookPoints(BubbleShape::portrait, 300, home, files);
    EXPECT_FALSE(std::filesystem::exists(bubbleFile()));

    BubbleSizeStore::saveLookPoints(BubbleShape::circle, 300, home, files);
    EXPECT_EQ(storedRows(), nlohmann::json::parse(R"([{"border": false, "cutout_quality": "balanced",
        "display_id": 1, "hidden": false, "mirror": false, "shape": "widescreen", "size": 0.22,
        "x": 0.9230769230769231, "y": 0.9230769230769231, "size_points_circle": 300}])"));

    // The size is limited to 0.6 and goes to display 4 alone, in a new row, while the 320 points
    // go to the existing row as well.
    BubbleSizeStore::save(0.7, 4, home, 320, false, files);
    EXPECT_EQ(storedRows()[1]["size"], 0.6);
    EXPECT_EQ(storedRows()[1]["display_id"], 4);
    EXPECT_EQ(storedRows()[0]["size_points"], 320);
    EXPECT_EQ(storedRows()[1]["size_points"], 320);
    EXPECT_FALSE(storedRows()[1].contains("size_points_circle")); // a new row holds only the nine keys
    BubbleSizeStore::saveLookPoints(BubbleShape::circle, 280, home, files);
    EXPECT_EQ(storedRows()[1]["size_points_circle"], 280); // set in every row

    // The flag decides what unset points mean: true keeps the stored 320, false on the next call
    // removes the key from every row.
    BubbleSizeStore::save(0.3, 1, home, 0, true, files);
    EXPECT_EQ(storedRows()[0]["size_points"], 320);
    BubbleSizeStore::save(0.3, 1, home, 0, false, files);
    EXPECT_FALSE(storedRows()[0].contains("size_points"));
    EXPECT_FALSE(storedRows()[1].contains("size_points"));
    BubbleSizeStore::saveLookPoints(BubbleShape::circle, -1, home, files);
    EXPECT_FALSE(storedRows()[0].contains("size_points_circle"));
    EXPECT_FALSE(storedRows()[1].contains("size_points_circle"));
    EXPECT_EQ(BubbleSizeStore::load(1, home, files), 0.3);
}

TEST(BubbleSizeStore, RefusesADamagedFile)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    for (const char* bytes : {"", "[1]"}) {
        SCOPED_TRACE(bytes);
        testing::writeText(bubbleFile(), bytes);
        EXPECT_DOUBLE_EQ(BubbleSizeStore::load(1, home, files), 0.22);
        const auto refused = ThrowsError<SizeError>("The camera bubble file is damaged. It was left alone.");
        EXPECT_THAT([&] { BubbleSizeStore::save(0.3, 1, home, 300, false, files); }, refused);
        // Even a call that would only clear a value is refused, although the same call without a
        // file passes silently.
        EXPECT_THAT([&] { BubbleSizeStore::saveLookPoints(BubbleShape::circle, std::nullopt, home, files); }, refused);
        EXPECT_EQ(testing::readText(bubbleFile()), bytes);
    }
}

} // namespace
} // namespace ostrel
