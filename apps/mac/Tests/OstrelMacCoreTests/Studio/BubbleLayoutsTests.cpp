/*
 * Runs the per-display, per-layout store of bubble positions against a real file in the test home
 * and checks both the returned points and the JSON left on disk. Turning the option on writes the
 * file; after that, saving and moving between layouts update its slots, and turning it off hides
 * the slots without deleting them. Steps within a test build on the file left by earlier steps, so
 * their order matters. Reads of a damaged file fall back quietly, while writes throw and leave the
 * bytes alone.
 */
#include "Studio/BubbleLayouts.hpp"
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
using Point = BubbleLayouts::Point;
using LayoutError = BubbleLayouts::LayoutError;

// Asks the store for its own path, so the tests can plant raw bytes exactly where it reads. This
// relies on TestHome::path() naming the same folder throughout a test.
std::filesystem::path positionsFile()
{
    return BubbleLayouts::file(TestHome::path());
}

TEST(BubbleLayouts, SlotKeyNormalisesLayoutNames)
{
    struct Case {
        const char* name;
        const char* key;
    };
    // Known layouts fold to one key whatever their case, spacing, hyphens or camel case. An
    // unknown name is only trimmed and lowercased and keeps its inner space, and a blank one
    // becomes the empty key.
    const Case cases[] = {
        {"  Picture in Picture \n", "pip"}, {"full-screen", "full"}, {"Side By Side", "side_by_side"},
        {"sideBySide", "side_by_side"}, {"fullCamera", "full_camera"}, {"three-way", "three_way"},
        {"My Layout", "my layout"}, {"  ", ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(BubbleLayouts::slotKey(item.name), item.key);
    }
}

TEST(BubbleLayouts, RemembersPositionsOnlyWhileTheOptionIsOn)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    EXPECT_FALSE(BubbleLayouts::remember(home, files));
    BubbleLayouts::save(1, "pip", Point {0, 0}, home, files);
    EXPECT_FALSE(std::filesystem::exists(positionsFile())); // save never creates the file
    EXPECT_EQ(BubbleLayouts::moved("pip", "grid", 1, Point {0.3, 0.4}, home, files), (Point {0.3, 0.4}));

    // Display 0 is stored as display 1, the name as its slot key, and the point {3, -4} is held to
    // {2, -1}.
    BubbleLayouts::set(true, 0, "Picture in picture", Point {3, -4}, home, files);
    EXPECT_EQ(nlohmann::json::parse(testing::readText(positionsFile())),
        nlohmann::json::parse(R"({"remember": true, "slots": [{"display_id": 1, "layout": "pip", "x": 2, "y": -1}]})"));
    EXPECT_EQ(BubbleLayouts::stored(1, "pip", home, files), (Point {2, -1}));

    BubbleLayouts::save(1, "grid", Point {0.2, 0.8}, home, files);
    // One call does two things: it stores the held {0.5, 0.5} under the layout being left and
    // returns the slot of the layout being entered.
    EXPECT_EQ(BubbleLayouts::moved("pip", "grid", 1, Point {0.5, 0.5}, home, files), (Point {0.2, 0.8}));
    EXPECT_EQ(BubbleLayouts::stored(1, "pip", home, files), (Point {0.5, 0.5}));
    // The entered layout has no slot yet, so the bubble stays where it is.
    EXPECT_EQ(BubbleLayouts::moved("grid", "full", 1, Point {0.1, 0.1}, home, files), (Point {0.1, 0.1}));

    // The point passed while switching off is not stored, and lookups then act as if no slot
    // existed.
    BubbleLayouts::set(false, 1, "pip", Point {0, 0}, home, files);
    EXPECT_EQ(BubbleLayouts::stored(1, "pip", home, files), std::nullopt);
    EXPECT_EQ(BubbleLayouts::position(1, "pip", Point {0.7, 0.7}, home, files), (Point {0.7, 0.7}));
    EXPECT_EQ(BubbleLayouts::slots(1, home, files).size(), 2u); // switching off keeps every slot
    // Saving while the option is off changes nothing. Once it is on again, pip still has the {0.5,
    // 0.5} from the earlier move rather than this {0, 0}.
    BubbleLayouts::save(1, "pip", Point {0, 0}, home, files);
    BubbleLayouts::set(true, 1, "grid", Point {1, 1}, home, files);
    EXPECT_EQ(BubbleLayouts::stored(1, "pip", home, files), (Point {0.5, 0.5}));
}

TEST(BubbleLayouts, AdoptKeepsTheHeldPointForTheSameContext)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    BubbleLayouts::set(true, 2, "pip", Point {0, 1}, home, files);
    const BubbleLayouts::Context held {2, "pip"};
    // "PIP" folds to the held context, so the live point wins over the stored {0, 1}. Without a
    // held context, as in the next check, the stored point is used.
    EXPECT_EQ(BubbleLayouts::adopt(2, "PIP", held, Point {1, 1}, home, files),
        (std::pair {held, Point {1, 1}}));
    EXPECT_EQ(BubbleLayouts::adopt(2, "pip", std::nullopt, Point {1, 1}, home, files),
        (std::pair {held, Point {0, 1}}));
    // The context changes, with display 0 again read as 1, but grid has no slot and the current
    // point carries over.
    EXPECT_EQ(BubbleLayouts::adopt(0, "grid", held, Point {1, 1}, home, files),
        (std::pair {BubbleLayouts::Context {1, "grid"}, Point {1, 1}}));
}

TEST(BubbleLayouts, KeepsUnknownKeysAndUnnormalisedLayouts)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    // Display ids that are not whole numbers, here 2.5, true and "2", all count as display 1,
    // which gives it three slots. The number 1 is accepted as an enabled option.
    testing::writeText(positionsFile(), R"({"remember": 1, "note": "mine", "slots": [
        {"display_id": 2.5, "layout": "Side by side", "x": 0.1, "y": 0.2, "tag": 7},
        {"display_id": true, "layout": "pip", "x": 0.3, "y": 0.4},
        {"display_id": "2", "layout": "grid", "x": 0.5, "y": 0.6},
        {"display_id": 2, "layout": "grid", "x": 0.7, "y": 0.8}
    ]})");
    EXPECT_TRUE(BubbleLayouts::remember(home, files));
    EXPECT_EQ(BubbleLayouts::slots(1, home, files).size(), 3u);
    EXPECT_EQ(BubbleLayouts::stored(2, "grid", home, files), (Point {0.7, 0.8}));
    // Stored layout names are compared as written, so "Side by side" does not match the key
    // side_by_side.
    EXPECT_EQ(BubbleLayouts::stored(1, "sideBySide", home, files), std::nullopt);

    BubbleLayouts::save(1, "sideBySide", Point {1, 0}, home, files);
    BubbleLayouts::save(1, "pip", Point {0, 0}, home, files);
    const auto written = nlohmann::json::parse(testing::readText(positionsFile()));
    EXPECT_EQ(written["note"], "mine");
    EXPECT_EQ(written["remember"], true);
    EXPECT_EQ(written["slots"][0]["tag"], 7);
    // The pip slot is replaced in place and its id becomes a plain 1. The unmatched side-by-side
    // row stays untouched with its tag, and the new one is appended as a fifth slot.
    EXPECT_EQ(written["slots"][1], nlohmann::json::parse(R"({"display_id": 1, "layout": "pip", "x": 0, "y": 0})"));
    EXPECT_EQ(written["slots"][4], nlohmann::json::parse(R"({"display_id": 1, "layout": "side_by_side", "x": 1, "y": 0})"));
}

TEST(BubbleLayouts, RefusesDamagedFilesBlankLayoutsAndNonFinitePoints)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    // One bad slot is enough to condemn the whole file. An empty file is damaged too, unlike an
    // absent one, which simply means the option is off.
    const char* damaged[] = {
        R"({"remember": true, "slots": [{"display_id": 1, "layout": "pip", "x": "0.5", "y": 0}]})",
        R"({"remember": true, "slots": [{"display_id": 1, "layout": "pip", "x": true, "y": 0}]})",
        R"({"remember": true, "slots": [{"display_id": 1, "layout": "pip", "y": 0}]})",
        R"({"remember": true, "slots": [{"display_id": 1, "x": 0, "y": 0}]})",
        R"({"remember": true, "slots": {"layout": "pip"}})",
        R"([])",
        "",
    };
    for (const char* bytes : damaged) {
        SCOPED_TRACE(bytes);
        testing::writeText(positionsFile(), bytes);
        EXPECT_FALSE(BubbleLayouts::remember(home, files));
        EXPECT_EQ(BubbleLayouts::adopt(1, "pip", std::nullopt, Point {0.4, 0.4}, home, files).second, (Point {0.4, 0.4}));
        const auto refused = ThrowsError<LayoutError>("bubble-layout-positions.json is damaged and was not replaced");
        EXPECT_THAT([&] { BubbleLayouts::save(1, "pip", Point {0, 0}, home, files); }, refused);
        // Even switching off is refused, since it would have to rewrite the file.
        EXPECT_THAT([&] { BubbleLayouts::set(false, 1, "pip", Point {0, 0}, home, files); }, refused);
        EXPECT_THAT([&] { (void)BubbleLayouts::moved("pip", "grid", 1, Point {0, 0}, home, files); }, refused);
        EXPECT_EQ(testing::readText(positionsFile()), bytes);
    }

    // The damaged file has to go first, or its error could hide the argument errors checked next.
    std::filesystem::remove(positionsFile());
    EXPECT_THAT([&] { BubbleLayouts::set(true, 1, " ", Point {0, 0}, home, files); },
        ThrowsError<LayoutError>("layout name is empty"));
    // An infinite coordinate is rejected, whereas a finite one out of range is clamped. Both
    // argument checks come before the write, so no file appears.
    EXPECT_THAT(
        [&] { BubbleLayouts::set(true, 1, "pip", Point {std::numeric_limits<double>::infinity(), 0}, home, files); },
        ThrowsError<LayoutError>("camera position must be a finite number"));
    EXPECT_FALSE(std::filesystem::exists(positionsFile()));
}

} // namespace
} // namespace ostrel
