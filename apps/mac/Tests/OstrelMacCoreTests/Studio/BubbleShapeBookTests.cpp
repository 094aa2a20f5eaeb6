/*
 * Checks the book that keeps each camera shape's look in a JSON file with one row per display, and
 * the parser for outline colours. Writes fill in the square-boxed shapes together and stamp the
 * merged result on every row; reads merge the rows in display order, fall back to the caller's
 * value or a default, and repair rows that disagree. A fake file manager counts writes, which
 * shows when a read has touched the disk. Damaged files are read as if they held nothing, and
 * writes that would have to change them are refused.
 */
#include "Composite/CutoutMath.hpp"
#include "Studio/BubbleShapeBook.hpp"
#include "Studio/BubbleShapeStore.hpp"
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
using BubbleShapeLook::Paint;
using ShapeError = BubbleShapeStore::ShapeError;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::filesystem::path shapeFile()
{
    return BubbleShapeBook::file(TestHome::path());
}

// Parses the file afresh on each call, so it shows what is on disk now. Invalid JSON makes the
// parse throw, so tests that plant broken bytes compare the raw text instead.
nlohmann::json storedRows()
{
    return nlohmann::json::parse(testing::readText(shapeFile()));
}

TEST(BubbleShapeBook, FallsBackWithoutAFile)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    // The caller's current size is the fallback, held to at most 0.6. NaN cannot be clamped, so
    // the standard 0.22 takes its place.
    EXPECT_DOUBLE_EQ(BubbleShapeBook::size(BubbleShape::circle, 0.9, home, files), 0.6);
    EXPECT_DOUBLE_EQ(BubbleShapeBook::size(BubbleShape::circle, nan, home, files), 0.22);
    EXPECT_EQ(BubbleShapeBook::outlineColor(BubbleShape::circle, home, files), "#FFFFFF");
    EXPECT_DOUBLE_EQ(BubbleShapeBook::outlineWidth(BubbleShape::circle, home, files), 0);
    EXPECT_EQ(BubbleShapeBook::background(BubbleShape::circle, home, files), CameraBackground {});
    Paint current;
    current.crop = 5;
    // Without an entry the current paint comes back clamped, not unchanged; a crop of 5 is out of
    // range.
    EXPECT_EQ(BubbleShapeBook::paint(BubbleShape::square, current, home, files), BubbleShapeLook::clamp(current));
    EXPECT_FALSE(std::filesystem::exists(shapeFile()));
}

TEST(BubbleShapeBook, RememberSeedsEverySquareBoxedShape)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    // The first write makes a single row for the display given, here 5, and gives the remaining
    // square-boxed shapes full entries of their own.
    BubbleShapeBook::remember(BubbleShape::circle, 0.3, true, 5, home, files);
    const auto rows = storedRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["display_id"], 5);
    // JSON numbers compare by value here, so an integer 0 and a 0.0 in the file are equal.
    EXPECT_EQ(rows[0]["circle"], nlohmann::json::parse(R"({"background_blur": 0.5, "background_image": "",
        "background_mode": "off", "border": true, "crop": 1.0, "edge": 0.35, "feather": 0.0,
        "feather_opacity": 1.0, "outline_color": "#FFFFFF", "outline_width": 0, "pan_x": 0.0, "pan_y": 0.0,
        "radius": 0.5, "scale": 1.0, "shadow": false, "size": 0.3, "threshold": 0.45})"));
    for (const char* shape : {"cutout", "rounded-square", "square"}) {
        SCOPED_TRACE(shape);
        EXPECT_EQ(rows[0][shape]["size"], 0.3);
        EXPECT_EQ(rows[0][shape]["border"], true);
        EXPECT_EQ(rows[0][shape].size(), 17u);
    }
    // Seeding shares the size and border, but each shape keeps its own standard radius: 0.22 here
    // against 0.5 for the circle.
    EXPECT_EQ(rows[0]["rounded-square"]["radius"], 0.22);
    EXPECT_FALSE(rows[0].contains("widescreen"));
    EXPECT_FALSE(rows[0].contains("portrait"));

    std::filesystem::remove(shapeFile());
    // Remembering a widescreen bubble still seeds the square-boxed shapes with its size, yet gives
    // widescreen itself no entry.
    BubbleShapeBook::remember(BubbleShape::widescreen, 0.3, false, 1, home, files);
    EXPECT_FALSE(storedRows()[0].contains("widescreen"));
    EXPECT_EQ(storedRows()[0]["square"]["size"], 0.3);
    // A background is the one thing that creates a widescreen entry, and the entry holds just the
    // three background fields. The blur of 2 is stored as 1.
    BubbleShapeBook::remember(BubbleShape::widescreen, 0.3, false, 1, home, files, std::nullopt, std::nullopt,
        CameraBackground::blurred(2));
    EXPECT_EQ(storedRows()[0]["widescreen"],
        nlohmann::json::parse(R"({"background_blur": 1.0, "background_image": "", "background_mode": "blur"})"));
    EXPECT_EQ(BubbleShapeBook::background(BubbleShape::widescreen, home, files), CameraBackground::blurred(1));
}

TEST(BubbleShapeBook, SavesTheWholeLookOfASquareBoxedShape)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    // Positional fields: crop, scale, pan x, pan y, radius, feather, feather opacity, edge,
    // threshold, shadow. Only the feather of 100 is out of range and comes back as 64.
    const Paint look {2, 1.5, 0.5, -0.5, 0.4, 100, 0.7, 0.2, 0.6, true};
    BubbleShapeBook::save(BubbleShape::roundedSquare, look, 0.5, true, 2, home, files, std::string("#ff8800"), 40.0,
        CameraBackground::replaced("beach"));
    Paint expected = look;
    expected.feather = 64;
    EXPECT_EQ(BubbleShapeBook::paint(BubbleShape::roundedSquare, Paint {}, home, files), expected);
    // The colour is normalised to upper case, and the width of 40 is held to 32.
    EXPECT_EQ(BubbleShapeBook::outlineColor(BubbleShape::roundedSquare, home, files), "#FF8800");
    EXPECT_DOUBLE_EQ(BubbleShapeBook::outlineWidth(BubbleShape::roundedSquare, home, files), 32);
    EXPECT_EQ(BubbleShapeBook::background(BubbleShape::roundedSquare, home, files), CameraBackground::replaced("beach"));
    EXPECT_DOUBLE_EQ(BubbleShapeBook::size(BubbleShape::roundedSquare, 0.2, home, files), 0.5);
    EXPECT_DOUBLE_EQ(BubbleShapeBook::size(BubbleShape::circle, 0.2, home, files), 0.5); // seeded alongside
    // Widescreen is not seeded by the save, so the size passed in comes back.
    EXPECT_DOUBLE_EQ(BubbleShapeBook::size(BubbleShape::widescreen, 0.3, home, files), 0.3);
    EXPECT_EQ(BubbleLookShare::held(BubbleShape::roundedSquare, Paint {}, home, files),
        (BubbleLookShare::Held {expected, true, "#FF8800", 32}));

    testing::writeText(shapeFile(), "nonsense");
    // Portrait is not square-boxed and no background is given, so there is nothing to write. The
    // call therefore returns without throwing, even though the file is unreadable.
    BubbleShapeBook::save(BubbleShape::portrait, look, 0.5, true, 2, home, files);
    EXPECT_EQ(testing::readText(shapeFile()), "nonsense");
}

TEST(BubbleShapeBook, MergesRowsInDisplayOrderAndStampsEveryRow)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    struct Case {
        const char* label;
        const char* rows;
        double size;
        const char* colour;
    };
    // Numbers and texts merge differently. A number equal to the default is passed over, so
    // display 2's 0.3 beats display 1's 0.22. A text wins by display order alone, so display 1's
    // "#FFFFFF" beats display 2's red although it equals the default. Row order in the file does
    // not matter, and values of the wrong type count as absent.
    const Case cases[] = {
        {"the first departure from the default",
            R"([{"display_id": 2, "circle": {"size": 0.3}}, {"display_id": 1, "circle": {"size": 0.22}}])", 0.3,
            "#FFFFFF"},
        {"the first in display order",
            R"([{"display_id": 2, "circle": {"size": 0.4}}, {"display_id": 1, "circle": {"size": 0.3}}])", 0.3,
            "#FFFFFF"},
        {"the first text in display order",
            R"([{"display_id": 2, "circle": {"outline_color": "#FF0000"}}, {"display_id": 1, "circle": {"outline_color": "#FFFFFF"}}])",
            0.22, "#FFFFFF"},
        {"no number, no colour", R"([{"display_id": 1, "circle": {"size": "big", "outline_color": 3}}])", 0.22,
            "#FFFFFF"},
        {"a size held to its range", R"([{"display_id": 1, "circle": {"size": 5}}])", 0.6, "#FFFFFF"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        testing::writeText(shapeFile(), item.rows);
        EXPECT_DOUBLE_EQ(BubbleShapeBook::size(BubbleShape::circle, 0.22, home, files), item.size);
        EXPECT_EQ(BubbleShapeBook::outlineColor(BubbleShape::circle, home, files), item.colour);
    }

    testing::writeText(shapeFile(), R"([{"display_id": 1, "circle": {"size": 0.3}}, {"display_id": 2, "circle": {"size": 0.4}}])");
    // Writing for display 3 adds a third row. The merged circle size of 0.3, taken from display 1,
    // also replaces display 2's 0.4, so all rows end up alike.
    BubbleShapeBook::remember(BubbleShape::square, 0.25, false, 3, home, files);
    const auto rows = storedRows();
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        EXPECT_EQ(row["circle"]["size"], 0.3);
        EXPECT_EQ(row["square"]["size"], 0.25);
    }

    testing::writeText(shapeFile(), R"([{"display_id": 1, "square": {"size": 0.3, "outline_width": -3}}])");
    EXPECT_DOUBLE_EQ(BubbleShapeBook::outlineWidth(BubbleShape::square, home, files), 0);
    // Without an entry the outline reader keeps the current flag; the held look says no outline.
    EXPECT_TRUE(BubbleShapeBook::border(BubbleShape::circle, true, home, files));
    EXPECT_FALSE(BubbleLookShare::held(BubbleShape::circle, Paint {}, home, files).border);
}

// Rows that already agree with the merged book are left alone; texts compare by equality, so a
// stamped file is not rewritten by every read.
TEST(BubbleShapeBook, ReadsRewriteOnlyRowsThatDisagree)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    // Two displays are needed, since a single row would have no other row to disagree with.
    BubbleShapeBook::remember(BubbleShape::circle, 0.3, true, 1, home, files);
    BubbleShapeBook::remember(BubbleShape::circle, 0.3, true, 2, home, files);
    const int written = files.calls(FileOperation::write);
    (void)BubbleShapeBook::size(BubbleShape::circle, 0.22, home, files);
    (void)BubbleShapeBook::outlineColor(BubbleShape::circle, home, files);
    EXPECT_EQ(files.calls(FileOperation::write), written);

    auto rows = storedRows();
    // Only the second row is changed, so the merge still yields 0.3 from the first row, and the
    // read has to put the second one right.
    rows[1]["circle"]["size"] = 0.5;
    testing::writeText(shapeFile(), rows.dump());
    const int before = files.calls(FileOperation::write);
    EXPECT_DOUBLE_EQ(BubbleShapeBook::size(BubbleShape::circle, 0.22, home, files), 0.3);
    // The repair costs exactly one write, and the next read finds the rows in agreement and adds
    // none.
    EXPECT_EQ(files.calls(FileOperation::write), before + 1);
    EXPECT_EQ(storedRows()[1]["circle"]["size"], 0.3);
    (void)BubbleShapeBook::size(BubbleShape::circle, 0.22, home, files);
    EXPECT_EQ(files.calls(FileOperation::write), before + 1);

    // With no shape entries to merge there is nothing to stamp, so the read leaves the bytes as
    // they were, unknown keys included.
    for (const char* bytes : {"[]", R"([{"display_id": 1, "other": 1}])"}) {
        testing::writeText(shapeFile(), bytes);
        const int count = files.calls(FileOperation::write);
        (void)BubbleShapeBook::background(BubbleShape::circle, home, files);
        EXPECT_EQ(files.calls(FileOperation::write), count);
        EXPECT_EQ(testing::readText(shapeFile()), bytes);
    }
}

TEST(BubbleShapeBook, RefusesADamagedFile)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    // Valid JSON is not enough: the root must be an array and its rows must be objects. An empty
    // file counts as damaged, not as absent.
    for (const char* bytes : {"{}", "", "[1]"}) {
        SCOPED_TRACE(bytes);
        testing::writeText(shapeFile(), bytes);
        // Reads do not throw; the size passed in is returned.
        EXPECT_DOUBLE_EQ(BubbleShapeBook::size(BubbleShape::circle, 0.3, home, files), 0.3);
        const auto refused = ThrowsError<ShapeError>("The camera shape file is damaged. It was left alone.");
        EXPECT_THAT([&] { BubbleShapeBook::remember(BubbleShape::circle, 0.3, true, 1, home, files); }, refused);
        EXPECT_THAT([&] { BubbleShapeBook::save(BubbleShape::circle, Paint {}, 0.3, true, 1, home, files); }, refused);
        EXPECT_EQ(testing::readText(shapeFile()), bytes);
    }
}

TEST(CutoutMath, ReadsOutlineColours)
{
    using RGB = std::array<std::uint8_t, 3>;
    // Surrounding whitespace and one leading # are dropped, then each pair of hex digits in either
    // case gives a channel: 88 is 8 * 16 + 8 = 136.
    EXPECT_EQ(CutoutMath::outlineRGB(" #ff8800\n"), (RGB {255, 136, 0}));
    EXPECT_EQ(CutoutMath::outlineRGB("00Aa01"), (RGB {0, 170, 1}));
    // Malformed text gives white. Stripping both marks would have given black, so this shows that
    // just one is accepted; the cases below have too few digits and a non-hex letter.
    EXPECT_EQ(CutoutMath::outlineRGB("##000000"), (RGB {255, 255, 255}));
    EXPECT_EQ(CutoutMath::outlineRGB("#12345"), (RGB {255, 255, 255}));
    EXPECT_EQ(CutoutMath::outlineRGB("#12345g"), (RGB {255, 255, 255}));
}

} // namespace
} // namespace ostrel
