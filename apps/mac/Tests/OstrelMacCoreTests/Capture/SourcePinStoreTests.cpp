/*
 * Exercises the stored list of pinned windows and displays through its three uses: turning a kind
 * and id into a key, keeping the newest pin first in a JSON file, and moving pinned sources ahead
 * of the others. The storage test works on a file under the test home and overwrites it by hand to
 * see how damaged lists are handled.
 */
#include "Capture/SourcePinStore.hpp"

#include "Support/FileManager.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TestHome;

// Flattens the result variant to one string, the key or the error's text, so accepted and refused
// inputs can be compared in the same way.
std::string keyOf(std::string_view kind, std::uint32_t id)
{
    const auto result = SourcePinStore::key(kind, id);
    if (const auto* key = std::get_if<std::string>(&result))
        return *key;
    return std::get<SourcePinError>(result).what();
}

TEST(SourcePinStore, Keys)
{
    EXPECT_EQ(keyOf(" Window ", 7), "window:7");
    EXPECT_EQ(keyOf("display", 0), "display:0");
    // Id 0 is refused for a window, although the line above accepts it for a display.
    EXPECT_EQ(keyOf("window", 0), "Source id is missing.");
    EXPECT_EQ(keyOf("screen", 3), "Pin a window or a display.");
    // A kind holding both words resolves to window, whichever comes first in the text.
    EXPECT_EQ(keyOf("display window", 3), "window:3");
    EXPECT_EQ(SourcePinStore::rank({"display:1"}, "screen", 1), SourcePinStore::unpinnedRank);
    EXPECT_EQ(SourcePinStore::rank({"display:1"}, "display", 2), SourcePinStore::unpinnedRank);
}

TEST(SourcePinStore, PinsMostRecentFirstAndRepairsItsFile)
{
    const auto home = TestHome::path();
    auto& files = FileManager::standard();
    ASSERT_TRUE(std::holds_alternative<bool>(SourcePinStore::set(true, "display", 2, home, files)));
    ASSERT_TRUE(std::holds_alternative<bool>(SourcePinStore::set(true, "window", 5, home, files)));
    EXPECT_EQ(SourcePinStore::load(home, files), (std::vector<std::string> {"window:5", "display:2"}));
    // Pinning something already pinned moves it to the front and adds no second entry.
    ASSERT_TRUE(std::holds_alternative<bool>(SourcePinStore::set(true, "display", 2, home, files)));
    EXPECT_EQ(SourcePinStore::load(home, files), (std::vector<std::string> {"display:2", "window:5"}));
    // Unpinning a key that isn't in the list still succeeds; it yields false and leaves the order
    // alone.
    EXPECT_EQ(std::get<bool>(SourcePinStore::set(false, "display", 9, home, files)), false);
    EXPECT_EQ(SourcePinStore::load(home, files), (std::vector<std::string> {"display:2", "window:5"}));

    testing::writeText(SourcePinStore::file(home), R"({"pins": ["display:1", "display:1"]})");
    ASSERT_TRUE(std::holds_alternative<bool>(SourcePinStore::set(true, "display", 1, home, files)));
    EXPECT_EQ(SourcePinStore::load(home, files), (std::vector<std::string> {"display:1"}));

    // One entry that isn't a string makes the whole list load as empty, so the next pin starts
    // afresh and display:1 is not carried over.
    testing::writeText(SourcePinStore::file(home), R"({"pins": ["display:1", 3]})");
    EXPECT_TRUE(SourcePinStore::load(home, files).empty());
    ASSERT_TRUE(std::holds_alternative<bool>(SourcePinStore::set(true, "window", 4, home, files)));
    EXPECT_EQ(SourcePinStore::load(home, files), (std::vector<std::string> {"window:4"}));
}

TEST(SourcePinStore, ReorderKeepsEachKindInItsOwnPositions)
{
    struct Item {
        std::string kind;
        std::uint32_t id;
        bool operator==(const Item&) const = default;
    };
    const auto kindOf = [](const Item& item) { return item.kind; };
    const auto idOf = [](const Item& item) { return item.id; };
    // Windows hold positions 0 and 2, displays 1 and 3. Pinning window 8 and display 2 swaps each
    // with its own kind, so the window, display, window, display pattern stays.
    const std::vector<Item> mixed {{"window", 9}, {"display", 1}, {"window", 8}, {"display", 2}};
    EXPECT_EQ(SourcePinStore::reorderPinnedFirst<Item>(mixed, {"window:8", "display:2"}, kindOf, idOf),
        (std::vector<Item> {{"window", 8}, {"display", 2}, {"window", 9}, {"display", 1}}));
    const std::vector<Item> displays {{"display", 1}, {"display", 2}, {"display", 3}};
    EXPECT_EQ(SourcePinStore::ordered<Item>(displays, {"display:3", "display:1"}, "display", idOf),
        (std::vector<Item> {{"display", 3}, {"display", 1}, {"display", 2}}));
    EXPECT_EQ(SourcePinStore::ordered<Item>(displays, {}, "display", idOf), displays);
}

} // namespace
} // namespace ostrel
