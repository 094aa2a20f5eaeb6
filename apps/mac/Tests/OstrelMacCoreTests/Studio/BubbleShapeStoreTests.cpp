/*
 * Pins down how the camera bubble's shape and border flag are read from and written to one JSON
 * file under the test home. Each test writes that file through the fixture helpers, calls the
 * store with a FakeFileManager, then checks the returned value or parses the file again. The file
 * is a list of rows, one per display, and a row may hold keys that this store does not own. Loads
 * fall back to defaults where a save on the same damaged bytes throws, so the two paths are
 * checked apart.
 */
#include "Studio/BubbleShapeStore.hpp"
#include "Support/FakeFileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"
#include "Support/StoredFile.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using testing::TestHome;
using testing::ThrowsError;
using ShapeError = BubbleShapeStore::ShapeError;

std::filesystem::path bubbleFile()
{
    return BubbleShapeStore::file(TestHome::path());
}

nlohmann::json storedRows()
{
    return nlohmann::json::parse(testing::readText(bubbleFile()));
}

TEST(BubbleShapeStore, MatchesRowsByNumericDisplayID)
{
    FakeFileManager files;
    // Row order matters here: the first row whose id matches wins, even when its values are
    // unusable. Display 3 therefore gets the defaults from its first row and not portrait from its
    // second.
    testing::writeText(bubbleFile(), R"([
        {"display_id": 1, "shape": "circle"},
        {"display_id": "2", "shape": "square"},
        {"display_id": 2.0, "shape": " Rounded Square", "border": 1},
        {"display_id": 3, "shape": 3, "border": "yes"},
        {"display_id": 3, "shape": "portrait", "border": true},
        {"shape": "cutout"}
    ])");
    struct Case {
        std::uint32_t display;
        BubbleShape shape;
        bool border;
    };
    // Display 0 reads the row of display 1. The number 2.0 matches display 2 while the text "2"
    // does not, and a numeric border of 1 counts as true although the text "yes" does not.
    const Case cases[] = {
        {0, BubbleShape::circle, false},
        {1, BubbleShape::circle, false},
        {2, BubbleShape::roundedSquare, true},
        {3, BubbleShape::widescreen, false}, // the first row of display 3 counts
        {4, BubbleShape::widescreen, false},
        {4294967295u, BubbleShape::square, false}, // a text id, like none, stands for no real display
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.display);
        EXPECT_EQ(BubbleShapeStore::load(item.display, TestHome::path(), files), item.shape);
        EXPECT_EQ(BubbleShapeStore::loadBorder(item.display, TestHome::path(), files), item.border);
    }
}

TEST(BubbleShapeStore, SavesOnlyItsOwnKeyInTheDisplayRow)
{
    FakeFileManager files;
    testing::writeText(bubbleFile(), R"([
        {"display_id": 2, "mirror": true, "size": 0.3, "hidden": true, "size_points": 300},
        {"display_id": 3, "shape": "square", "custom": [1, 2]},
        {"display_id": 2, "shape": "portrait"}
    ])");
    // The shape key is added to the first row of display 2. The later duplicate keeps portrait,
    // and keys such as custom in other rows must survive the rewrite.
    BubbleShapeStore::save(BubbleShape::circle, 2, TestHome::path(), files);
    EXPECT_EQ(storedRows(), nlohmann::json::parse(R"([
        {"display_id": 2, "mirror": true, "size": 0.3, "hidden": true, "size_points": 300, "shape": "circle"},
        {"display_id": 3, "shape": "square", "custom": [1, 2]},
        {"display_id": 2, "shape": "portrait"}
    ])"));

    testing::writeText(bubbleFile(), "[]");
    EXPECT_EQ(BubbleShapeStore::load(1, TestHome::path(), files), BubbleShape::widescreen);
    // With no row to edit, a save appends a complete default row and then sets its own key.
    // Display 0 is stored as id 1.
    BubbleShapeStore::saveBorder(true, 0, TestHome::path(), files);
    EXPECT_EQ(storedRows(), nlohmann::json::parse(R"([{"border": true, "cutout_quality": "balanced",
        "display_id": 1, "hidden": false, "mirror": false, "shape": "widescreen", "size": 0.22,
        "x": 0.9230769230769231, "y": 0.9230769230769231}])"));
    // The second save must find the row just created, so the border set above is still true
    // afterwards.
    BubbleShapeStore::save(BubbleShape::roundedSquare, 1, TestHome::path(), files);
    EXPECT_EQ(storedRows()[0]["shape"], "rounded-square");
    EXPECT_TRUE(BubbleShapeStore::loadBorder(1, TestHome::path(), files));
}

TEST(BubbleShapeStore, RefusesADamagedFileAndKeepsItsBytes)
{
    FakeFileManager files;
    for (const char* bytes : {"", "[{\"display_id\": 1}, 4]", "{\"display_id\": 1}", "nonsense"}) {
        SCOPED_TRACE(bytes);
        testing::writeText(bubbleFile(), bytes);
        EXPECT_EQ(BubbleShapeStore::load(1, TestHome::path(), files), BubbleShape::widescreen);
        EXPECT_FALSE(BubbleShapeStore::loadBorder(1, TestHome::path(), files));
        // Saving over an unreadable list would lose whatever it holds, so both saves must throw
        // before writing.
        EXPECT_THAT([&] { BubbleShapeStore::save(BubbleShape::circle, 1, TestHome::path(), files); },
            ThrowsError<ShapeError>("The camera bubble file is damaged. It was left alone."));
        EXPECT_THAT([&] { BubbleShapeStore::saveBorder(true, 1, TestHome::path(), files); },
            ThrowsError<ShapeError>("The camera bubble file is damaged. It was left alone."));
        EXPECT_TRUE(BubbleShapeStore::isDamaged(TestHome::path(), files));
        EXPECT_EQ(testing::readText(bubbleFile()), bytes);
    }

    const std::string good = R"([{"display_id": 1, "shape": "square"}])";
    testing::writeText(bubbleFile(), good);
    EXPECT_FALSE(BubbleShapeStore::isDamaged(TestHome::path(), files));
    // The failure is set for the rename, the step that would put the new contents in place, so the
    // old bytes must still be readable after the error.
    files.fail(FileOperation::rename, "camera-bubbles");
    EXPECT_THAT([&] { BubbleShapeStore::save(BubbleShape::circle, 1, TestHome::path(), files); },
        ThrowsError<ShapeError>(StoredFile::named(bubbleFile()) + " could not be written: Input/output error."));
    EXPECT_EQ(testing::readText(bubbleFile()), good);
}

} // namespace
} // namespace ostrel
