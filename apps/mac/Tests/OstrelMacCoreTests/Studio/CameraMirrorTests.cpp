/*
 * Checks how a camera picture is flipped left to right and how the mirror flag is kept in one JSON
 * row per display. The store tests write the bubble file under the test home, call load or save,
 * then read the file back, so results on disk count as much as return values. Save returns nullopt
 * on success and a message on failure.
 */
#include "Studio/CameraMirrorMath.hpp"
#include "Studio/CameraMirrorStore.hpp"
#include "Support/FakeFileManager.hpp"

#include "TestHome.hpp"
#include "Support/StoredFile.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using testing::TestHome;
using Bytes = std::vector<std::uint8_t>;
using Picture = CaptureChoice::Picture;

std::filesystem::path bubbleFile()
{
    return CameraMirrorStore::file(TestHome::path());
}

TEST(CameraMirrorMath, FlipsEveryRowAndRefusesWrongSizes)
{
    // Two pixels of four bytes swap places, while the bytes inside a pixel keep their order.
    EXPECT_EQ(CameraMirrorMath::flip(Bytes {1, 2, 3, 4, 5, 6, 7, 8}, 2, 1), (Bytes {5, 6, 7, 8, 1, 2, 3, 4}));
    Bytes picture(3 * 2 * 4);
    for (std::size_t index = 0; index < picture.size(); ++index)
        picture[index] = static_cast<std::uint8_t>(index);
    const auto once = CameraMirrorMath::flip(picture, 3, 2);
    ASSERT_TRUE(once.has_value());
    EXPECT_EQ(Bytes(once->begin(), once->begin() + 4), (Bytes {8, 9, 10, 11})); // row 0 starts with pixel 2
    // Row 1 starts at byte 12 (3 pixels of 4 bytes) and must begin with its own last pixel, bytes
    // 20 to 23.
    EXPECT_EQ(Bytes(once->begin() + 12, once->begin() + 16), (Bytes {20, 21, 22, 23}));
    EXPECT_EQ(CameraMirrorMath::flip(*once, 3, 2), picture);
    // A 1 by 2 picture needs 8 bytes, so 7 are refused. The next case has a matching byte count of
    // 0 but is refused for having no pixels.
    EXPECT_EQ(CameraMirrorMath::flip(Bytes(7), 1, 2), std::nullopt);
    EXPECT_EQ(CameraMirrorMath::flip(Bytes {}, 0, 0), std::nullopt);
    EXPECT_DOUBLE_EQ(CameraMirrorMath::defaultAnchor().first, 0.9230769230769231);
}

TEST(CameraMirrorStore, WindowsAndUnlistedDisplaysShareTheRowOfDisplayOne)
{
    // Display 0 is listed on purpose: picking it must still give row 1.
    const std::vector<ListedDisplay> displays {
        {.displayID = 5, .stableKey = "DELL-1"}, {.displayID = 7}, {.displayID = 0, .stableKey = "zero"}};
    struct Case {
        const char* label;
        Picture picture;
        std::vector<ListedDisplay> displays;
        std::uint32_t mainID;
        std::uint32_t expected;
    };
    // Automatic takes the main display if listed, then the first listed one (5 when main is 3),
    // then 1.
    const Case cases[] = {
        {"picked listed display", Picture::display(7), displays, 5, 7},
        {"picked unlisted display", Picture::display(9), displays, 5, 1},
        {"picked display 0", Picture::display(0), displays, 5, 1},
        {"window", Picture::window(44), displays, 5, 1},
        {"automatic, main listed", Picture::automatic(), displays, 7, 7},
        {"automatic, main unlisted", Picture::automatic(), displays, 3, 5},
        {"automatic, nothing listed", Picture::automatic(), {}, 3, 1},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(CameraMirrorStore::displayID(item.picture, item.displays, item.mainID), item.expected);
    }
}

TEST(CameraMirrorStore, SavesIntoTheDisplayRowOrAFullNewRow)
{
    FakeFileManager files;
    EXPECT_FALSE(CameraMirrorStore::load(3, TestHome::path(), files));
    EXPECT_EQ(CameraMirrorStore::save(true, 3, TestHome::path(), files), std::nullopt);
    // A new row carries every default, not just the flag. Comparing parsed JSON keeps key order
    // and spacing out of the test.
    const auto expected = nlohmann::json::parse(R"([{"border": false, "cutout_quality": "balanced",
        "display_id": 3, "hidden": false, "mirror": true, "shape": "widescreen", "size": 0.22,
        "x": 0.9230769230769231, "y": 0.9230769230769231}])");
    EXPECT_EQ(nlohmann::json::parse(testing::readText(bubbleFile())), expected);
    EXPECT_TRUE(CameraMirrorStore::load(3, TestHome::path(), files));
    EXPECT_FALSE(CameraMirrorStore::load(1, TestHome::path(), files));

    // The row is partial and has an unknown key. Saving must change the flag alone and add no
    // defaults.
    testing::writeText(bubbleFile(), R"([{"display_id": 1, "mirror": 1, "size": 0.4, "extra": "kept"}])");
    EXPECT_TRUE(CameraMirrorStore::load(0, TestHome::path(), files)); // 0 counts as 1, a number as a flag
    EXPECT_EQ(CameraMirrorStore::save(false, 0, TestHome::path(), files), std::nullopt);
    EXPECT_EQ(nlohmann::json::parse(testing::readText(bubbleFile())),
        nlohmann::json::parse(R"([{"display_id": 1, "mirror": false, "size": 0.4, "extra": "kept"}])"));
}

TEST(CameraMirrorStore, LeavesADamagedFileAlone)
{
    FakeFileManager files;
    // One entry that is not an object spoils the whole file, even though the row for display 1 is
    // readable. An empty file is damaged too, unlike a missing one.
    for (const char* bytes : {"[{\"display_id\": 1, \"mirror\": true}, 3]", "", "{}", "[oops"}) {
        SCOPED_TRACE(bytes);
        testing::writeText(bubbleFile(), bytes);
        EXPECT_FALSE(CameraMirrorStore::load(1, TestHome::path(), files));
        EXPECT_EQ(CameraMirrorStore::save(true, 1, TestHome::path(), files),
            "The camera bubble file is damaged. It was left alone.");
        EXPECT_EQ(testing::readText(bubbleFile()), bytes);
    }

    const std::string good = R"([{"display_id": 1, "mirror": false}])";
    testing::writeText(bubbleFile(), good);
    // A failed write must leave the earlier contents whole.
    files.fail(FileOperation::write, "camera-bubbles");
    EXPECT_EQ(CameraMirrorStore::save(true, 1, TestHome::path(), files),
        StoredFile::named(bubbleFile()) + " could not be written: Input/output error.");
    EXPECT_EQ(testing::readText(bubbleFile()), good);
}

} // namespace
} // namespace ostrel
