/*
 * Checks the rules that order, filter and name capture sources, using values built by hand,
 * without a board or any devices. The sorting tests compare ids after the call, and the filtering
 * and matching tests walk tables of cases that name the failing row. The last tables set the
 * limits for private and utility windows, mostly by pairing a case that matches with a near miss.
 */
#include "Capture/DisplayAllowList.hpp"
#include "Capture/SourceOrder.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Picture = CaptureChoice::Picture;

// All displays share one size, so only position and id can decide their order.
ListedDisplay display(std::uint32_t id, std::int64_t x, std::int64_t y, std::string name = "")
{
    return {id, x, y, 100, 100, std::move(name), "key-" + std::to_string(id)};
}

std::vector<std::uint32_t> ids(const std::vector<ListedDisplay>& displays)
{
    std::vector<std::uint32_t> result;
    for (const ListedDisplay& each : displays)
        result.push_back(each.displayID);
    return result;
}

TEST(SourceOrder, DisplaysRunLeftToRightThenTopToBottomThenById)
{
    // Display 2 leads with the smallest x. The others share x 0, so 9 follows for its y of -900,
    // and 1 comes before 3 by id because they sit at the same point.
    const auto sorted = SourceOrder::displaysLeftToRight(
        {display(3, 0, 0), display(2, -1440, 0), display(9, 0, -900), display(1, 0, 0)});
    EXPECT_EQ(ids(sorted), (std::vector<std::uint32_t> {2, 9, 1, 3}));
}

TEST(SourceOrder, AlphabeticalListsIgnoreCaseAndKeepTies)
{
    // "Alpha" and "alpha" are equal without case, so they must keep the order in which they came
    // in.
    EXPECT_EQ(SourceOrder::namesAlphabetically({"zed", "Alpha", "beta", "alpha"}),
        (std::vector<std::string> {"Alpha", "alpha", "beta", "zed"}));
    // The app name leads the label: "code" comes before "Term" whatever the titles are, and the
    // titles "a" and "b" then settle the two Term windows.
    const auto windows = SourceOrder::windowsByLabel({{1, "b", "Term"}, {2, "", "code"}, {3, "a", "Term"}});
    EXPECT_EQ(windows[0].windowID, 2u);
    EXPECT_EQ(windows[1].windowID, 3u);
    EXPECT_EQ(windows[2].windowID, 1u);
}

TEST(SourceOrder, WindowFilterDropsPrivateAndFinderWindowsAndMatchesQueryAgainstLabelAndAlias)
{
    // Window 4 has "finder" in its title but no app, so hiding Finder must not remove it. Window 5
    // is only 10 by 10 and is still kept, so this filter does not judge by size.
    const std::vector<ListedWindow> windows {
        {1, "notes.txt", "Code"},
        {2, "Vault", "1Password 8"},
        {3, "Downloads", "Finder"},
        {4, "finder notes", ""},
        {5, "Notes", "", 10, 10},
    };
    // Only window 5 has an alias; an empty string means none.
    const auto alias = [](const ListedWindow& window) { return window.windowID == 5 ? "code review" : ""; };
    const auto idsOf = [](const std::vector<ListedWindow>& list) {
        std::vector<std::uint32_t> result;
        for (const ListedWindow& window : list)
            result.push_back(window.windowID);
        return result;
    };
    // In the last row "notes code" is found in no single field. It matches window 5 because the
    // title "Notes" is followed by the alias "code review". Window 1 has both words too, but with
    // the app first.
    struct Case {
        const char* label;
        bool hidingPrivate;
        bool hidingFinder;
        const char* query;
        std::vector<std::uint32_t> kept;
    } cases[] = {
        {"blank query keeps all that survive", true, true, "   ", {1, 4, 5}},
        {"nothing hidden", false, false, "", {1, 2, 3, 4, 5}},
        {"query trimmed and case-insensitive, alias counts", true, false, " CODE ", {1, 5}},
        {"query spans label and alias", true, false, "notes code", {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(idsOf(SourceOrder::windows(windows, c.hidingPrivate, c.hidingFinder, c.query, alias)), c.kept);
    }
}

TEST(SourceOrder, DisplayLabelsAndScreenTitle)
{
    // A blank alias counts as none, and a blank system name gives "Display", so a label is never
    // empty.
    EXPECT_EQ(SourceOrder::label("", std::nullopt), "Display");
    EXPECT_EQ(SourceOrder::label(" Built-in ", std::string("   ")), "Built-in");
    EXPECT_EQ(SourceOrder::label("Built-in", std::string(" Left ")), "Left");

    const std::vector<ListedDisplay> displays {display(4, 0, 0, "Four"), display(7, 100, 0, "Seven")};
    const auto name = [](const ListedDisplay& each) { return each.systemName; };
    // A picture of a display that is not listed gives "Screen" and does not borrow the name of
    // display 4. The passed id matters for the automatic picture, as the later calls with 7 show.
    EXPECT_EQ(SourceOrder::screenTitle(Picture::display(9), displays, 4, name), "Screen");
    EXPECT_EQ(SourceOrder::screenTitle(Picture::display(7), displays, 4, name), "Seven");
    EXPECT_EQ(SourceOrder::screenTitle(Picture::window(3), displays, 4, name), "Window");
    EXPECT_EQ(SourceOrder::screenTitle(Picture::automatic(), displays, 7, name), "Seven");
    EXPECT_EQ(SourceOrder::screenTitle(Picture::automatic(), {}, 7, name), "Screen");
}

TEST(DisplayAllowList, ReadsPositiveIdsOfTheCatalogSettings)
{
    // Zero, negative numbers and the string "7" are skipped, while the repeated 5 is kept. An
    // empty list gives no value, just like a missing one, so callers see a single "no list"
    // result.
    struct Case {
        const char* label;
        std::optional<std::string> text;
        std::optional<std::vector<std::uint32_t>> ids;
    } cases[] = {
        {"mixed list", R"({"settings": {"displays": [0, -3, 5, 5, "7", 9]}})", std::vector<std::uint32_t> {5, 5, 9}},
        {"empty list", R"({"settings": {"displays": []}})", std::nullopt},
        {"no settings", R"({"presets": []})", std::nullopt},
        {"not JSON", "settings", std::nullopt},
        {"no text", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DisplayAllowList::ids(c.text), c.ids);
    }
}

TEST(SourceOrder, PrivateWindows)
{
    // Password manager names match inside a longer app name or title, without regard to case.
    // Keychain Access has to be the whole app name, so its "Helper" is not private. "Lock Screen"
    // alone is harmless, but with "lastpass" added it is private.
    struct Case {
        const char* app;
        const char* title;
        bool isPrivate;
    } cases[] = {
        {"1PASSWORD 7", "Anything", true},
        {"Editor", " KeePassXC ", true},
        {"Editor", "Bitwarden", true},
        {" Passwords ", "", true},
        {"keychain access", "", true},
        {"Keychain Access Helper", "", false},
        {"Editor", "Lock Screen", false},
        {"Editor", "Lock Screen - lastpass", true},
        {"Editor", "notes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.app) + " / " + c.title);
        EXPECT_EQ(SourceOrder::isPrivateWindow(c.app, c.title), c.isPrivate);
    }
}

TEST(SourceOrder, UtilityWindows)
{
    // Size alone can decide: 300 by 24 is a utility window but 500 by 24 is not, and 100 by 100 is
    // but 100 by 121 is not. A width of 0 with height 30 still counts, whereas 0 by 0 does not.
    // Names decide at full size, and "Item-12" matches with its capital only.
    struct Case {
        const char* app;
        const char* title;
        std::int64_t width;
        std::int64_t height;
        bool utility;
    } cases[] = {
        {"Editor", "notes", 300, 24, true},
        {"Editor", "notes", 500, 24, false},
        {"Editor", "notes", 100, 100, true},
        {"Editor", "notes", 100, 121, false},
        {"Editor", "notes", 0, 30, true},
        {"Editor", "notes", 0, 0, false},
        {"Editor", "Item-12", 800, 600, true},
        {"Editor", "item-12", 800, 600, false},
        {"dock", "Dock", 800, 600, true},
        {"universalaccessAuthWarn helper", "", 1000, 1000, true},
        {"Editor", "Camera wants to access", 800, 600, true},
        {"Editor", " status ", 800, 600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.app) + " / " + c.title + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(SourceOrder::isUtilityWindow(c.app, c.title, c.width, c.height), c.utility);
    }
}

} // namespace
} // namespace ostrel
