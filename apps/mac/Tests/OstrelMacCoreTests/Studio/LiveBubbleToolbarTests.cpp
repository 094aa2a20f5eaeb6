/*
 * Checks the bubble toolbar from button to file: presses turn one Chrome value into the next,
 * titles are made from that value, and buttons are laid out in rows and placed near the bubble.
 * The cutout quality and the hidden flag are stored in the same per-display rows as the bubble
 * shape. Most tests need no files; the last two work on the bubble file in the test home, and one
 * of them injects a write failure.
 */
#include "Studio/LiveBubbleToolbar.hpp"

#include "Studio/BubbleShapeStore.hpp"
#include "Studio/CutoutQuality.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"
#include "Support/StoredFile.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::TestHome;
namespace Toolbar = LiveBubbleToolbar;
using Control = Toolbar::Control;

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(CutoutQuality, ParsesOnlyTheStoredTextsAndCyclesRound)
{
    // Parsing stored text ignores outer blanks and case, while the raw value must match exactly.
    // "medium" is a word from the title and is not accepted as stored text.
    EXPECT_EQ(CutoutQuality::parse(" Balanced\n"), CutoutQuality::balanced);
    EXPECT_EQ(CutoutQuality::parse("medium"), std::nullopt);
    EXPECT_EQ(CutoutQuality::parse("sharp"), std::nullopt);
    EXPECT_EQ(CutoutQuality::fromRawValue("Fast"), std::nullopt);
    EXPECT_EQ(CutoutQuality(CutoutQuality::balanced).title(), "Medium cutout");
    EXPECT_EQ(CutoutQuality::standard, CutoutQuality::accurate);

    Toolbar::Chrome chrome;
    // Three presses pass through the three qualities and must end at the default, with the other
    // fields untouched.
    for (int press = 0; press < 3; ++press)
        chrome = Toolbar::applied(Control::quality, chrome);
    EXPECT_EQ(chrome, Toolbar::Chrome {});
}

TEST(LiveBubbleToolbar, IsNeverShownAndTagsNameOnlyPressableButtons)
{
    EXPECT_FALSE(Toolbar::shows(true, true, true, false, true, StudioLayout::pip, false, false));
    // Tag 5 is refused although it lies between the valid tags 0 and 15, so a range check alone is
    // not enough.
    EXPECT_EQ(Toolbar::control(5), std::nullopt);
    EXPECT_EQ(Toolbar::control(16), std::nullopt);
    EXPECT_EQ(Toolbar::control(-1), std::nullopt);
    EXPECT_EQ(Toolbar::control(15), Control::reset);
    EXPECT_EQ(Toolbar::control(0), Control::circle);
}

TEST(LiveBubbleToolbar, PressesChangeOneFieldOfTheBubble)
{
    Toolbar::Chrome chrome;
    chrome.size = 0.60;
    // At the upper limit of 0.60 a further press changes nothing. Pressing smaller at 0.13 lands
    // on 0.12.
    EXPECT_EQ(Toolbar::applied(Control::larger, chrome).size, 0.60);
    chrome.size = 0.13;
    EXPECT_DOUBLE_EQ(Toolbar::applied(Control::smaller, chrome).size, 0.12);
    // The size control shows a value and is no action, so applying it gives back an equal Chrome.
    EXPECT_EQ(Toolbar::applied(Control::size, chrome), chrome);
    EXPECT_EQ(Toolbar::applied(Control::round, chrome).shape, BubbleShape::roundedSquare);
    EXPECT_TRUE(Toolbar::applied(Control::hide, chrome).hidden);
    EXPECT_TRUE(Toolbar::applied(Control::flip, chrome).mirrored);
    EXPECT_TRUE(Toolbar::applied(Control::border, chrome).border);
    // Starting in the middle makes each corner press change both coordinates. Here y grows
    // downwards: 0 is the top and 1 the bottom.
    chrome.point = {0.5, 0.5};
    EXPECT_EQ(Toolbar::applied(Control::topRight, chrome).point, (BubbleLayouts::Point {1, 0}));
    EXPECT_EQ(Toolbar::applied(Control::bottomLeft, chrome).point, (BubbleLayouts::Point {0, 1}));
    EXPECT_EQ(Toolbar::applied(Control::reset, chrome).point, (BubbleLayouts::Point {1, 1}));
}

TEST(LiveBubbleToolbar, TitlesMarkWhatIsOn)
{
    Toolbar::Chrome chrome;
    chrome.shape = BubbleShape::cutout;
    chrome.hidden = true;
    chrome.quality = CutoutQuality::fast;
    EXPECT_EQ(Toolbar::buttonTitle(Control::cutout, chrome), "\u25CF Cutout");
    EXPECT_EQ(Toolbar::buttonTitle(Control::circle, chrome), "Circle");
    // The size title carries the mark as a constant part of showing the current value, in whole
    // percent: 0.22 reads 22%.
    EXPECT_EQ(Toolbar::buttonTitle(Control::size, chrome), "\u25CF 22%");
    // The title names what a press will do, so a hidden bubble offers Show.
    EXPECT_EQ(Toolbar::buttonTitle(Control::hide, chrome), "\u25CF Show");
    EXPECT_EQ(Toolbar::buttonTitle(Control::quality, chrome), "Fast cutout");
    // This is the minus sign U+2212, not the hyphen on the keyboard.
    EXPECT_EQ(Toolbar::buttonTitle(Control::smaller, chrome), "\u2212");
    chrome.shape = BubbleShape::circle;
    // Quality has a meaning just for the cutout shape; with a circle the stored quality stays fast
    // but is not shown.
    EXPECT_EQ(Toolbar::buttonTitle(Control::quality, chrome), "No cutout");
    EXPECT_EQ(Toolbar::accessibilityLabel(Control::quality), Toolbar::qualityTip);
    EXPECT_EQ(Toolbar::accessibilityLabel(Control::reset), "Reset position. Size and shape stay.");
}

TEST(LiveBubbleToolbar, ButtonsWrapIntoRowsFromTheTop)
{
    const auto narrow = Toolbar::layout(100);
    // Widths below 360, and one that is not a number, are laid out as 360.
    EXPECT_EQ(narrow, Toolbar::layout(360)) << "no toolbar is narrower than 360 points";
    EXPECT_EQ(narrow, Toolbar::layout(std::nan("")));
    EXPECT_EQ(narrow.width, 338);
    // One row takes 40 points and each further row 32, so four rows need 40 + 3 * 32 = 136.
    EXPECT_EQ(narrow.height, 136);
    // This must stop the test on a mismatch, because the lookup below indexes the list without a
    // check.
    ASSERT_EQ(narrow.placed.size(), 16U);
    const auto at = [&](Control control) {
        // Buttons are found by the value of their Control, so the list has to stay in the order of
        // that enum.
        const auto& placed = narrow.placed[static_cast<std::size_t>(control)];
        return std::pair {placed.x, placed.y};
    };
    // Here y grows upwards: the first row has the largest y, and later rows step down by 32 to 8.
    EXPECT_EQ(at(Control::circle), (std::pair {6.0, 104.0}));
    EXPECT_EQ(at(Control::square), (std::pair {6.0 + 86 + 4 + 80 + 4, 104.0}));
    EXPECT_EQ(at(Control::cutout), (std::pair {6.0, 72.0}));
    EXPECT_EQ(at(Control::flip), (std::pair {6.0, 40.0}));
    EXPECT_EQ(at(Control::topLeft).second, 40.0);
    EXPECT_EQ(at(Control::topRight), (std::pair {6.0, 8.0}));

    const auto wide = Toolbar::layout(1440);
    EXPECT_EQ(wide.width, 1154);
    EXPECT_EQ(wide.height, 40);
    // The 16 buttons are 1082 points wide in total with 15 gaps of 4. The last one is 72 wide, so
    // it starts at 1076, and 1076 + 72 + 6 gives the full width of 1154.
    EXPECT_EQ(wide.placed.back().x, 6.0 + 1082 - 72 + 4 * 15);
}

// Coordinates grow upwards. Centring gives x = 100 + 200 / 2 - 100 / 2 = 150, and the top edge is
// 100 + 100 = 200. At the top of the display 800 + 40 would not fit, so y becomes 700 - 40 = 660.
// The wide toolbar would start at 900 and is held at 1000 - 300 = 700.
TEST(LiveBubbleToolbar, SitsOnTheBubbleOrBelowItInsideTheDisplay)
{
    // On the bubble's top edge, centred.
    EXPECT_EQ(Toolbar::origin(100, 100, 200, 100, 100, 40, 0, 0, 1000, 800), (Toolbar::Origin {150, 200}));
    // A bubble at the display's top: below it.
    EXPECT_EQ(Toolbar::origin(100, 700, 200, 100, 100, 40, 0, 0, 1000, 800), (Toolbar::Origin {150, 660}));
    // Too far right: stopped at the display's right edge.
    EXPECT_EQ(Toolbar::origin(950, 100, 200, 100, 300, 40, 0, 0, 1000, 800), (Toolbar::Origin {700, 200}));
    // Not finite: the bubble at the display's corner, a display as large as the toolbar.
    EXPECT_EQ(Toolbar::origin(std::nan(""), inf, 1, 1, 50, 20, 10, 10, inf, std::nan("")), (Toolbar::Origin {10, 10}));
}

TEST(LiveBubbleToolbar, ClicksTravelAtMostFourPoints)
{
    EXPECT_TRUE(Toolbar::pressIsClick(4));
    EXPECT_FALSE(Toolbar::pressIsClick(4.01));
    EXPECT_FALSE(Toolbar::pressIsClick(std::nan("")));
    // Distance is measured along the diagonal: (3, 3) is about 4.24 points and counts as a drag,
    // while exactly 4 is still a click.
    EXPECT_TRUE(Toolbar::reportsDrag(3, 3));
    EXPECT_FALSE(Toolbar::reportsDrag(4, 0));
    EXPECT_FALSE(Toolbar::reportsDrag(inf, 0));
    // Squaring these values would overflow to infinity, which is refused as a distance, yet the
    // true length of about 1.41e308 is finite and must count.
    EXPECT_TRUE(Toolbar::reportsDrag(1e308, 1e308));

    BubbleShapeLook::Paint wild;
    wild.scale = 99;
    // A paint taken over from outside is clamped first, so a scale of 99 does not get through.
    EXPECT_EQ(Toolbar::adoptedPaint({}, wild), BubbleShapeLook::clamp(wild));
}

TEST(LiveBubbleToolbar, QualityAndHiddenLiveInTheDisplaysRow)
{
    const auto home = TestHome::path();
    auto& files = FileManager::standard();
    EXPECT_EQ(Toolbar::loadQuality(1, home, files), CutoutQuality::accurate);
    EXPECT_FALSE(Toolbar::loadHidden(1, home, files));

    // The first row has loose but usable values: padded capitals and a number as a flag. The
    // second has an id written as 7.0, which still matches display 7, and two values that fall
    // back to the defaults.
    testing::writeText(BubbleShapeStore::file(home),
        R"([{"display_id": 1, "shape": "circle", "cutout_quality": " FAST ", "hidden": 2},
            {"display_id": 7.0, "cutout_quality": "sharp", "hidden": "yes"}])");
    // Display 0 shares the row of display 1, for reading here and for saving below.
    EXPECT_EQ(Toolbar::loadQuality(0, home, files), CutoutQuality::fast);
    EXPECT_TRUE(Toolbar::loadHidden(0, home, files));
    EXPECT_EQ(Toolbar::loadQuality(7, home, files), CutoutQuality::accurate);
    EXPECT_FALSE(Toolbar::loadHidden(7, home, files));

    EXPECT_EQ(Toolbar::saveQuality(CutoutQuality::balanced, 0, home, files), std::nullopt);
    EXPECT_EQ(Toolbar::saveHidden(true, 9, home, files), std::nullopt);
    const json rows = json::parse(testing::readText(BubbleShapeStore::file(home)));
    // Saving the quality leaves the hidden value as the number 2; it is not rewritten as true.
    EXPECT_EQ(rows[0], json::parse(R"({"display_id": 1, "shape": "circle", "cutout_quality": "balanced", "hidden": 2})"));
    // Display 9 had no row, so a complete new one is added after the others, with just the hidden
    // flag changed.
    json created = BubbleShapeStore::newRow(9, "accurate");
    created["hidden"] = true;
    EXPECT_EQ(rows[2], created);
    EXPECT_EQ(rows[2]["cutout_quality"], "accurate");
}

TEST(LiveBubbleToolbar, DamagedBubbleFileReadsAsDefaultsAndIsNeverReplaced)
{
    const auto home = TestHome::path();
    auto& files = FileManager::standard();
    // The keys are right but the top level is an object where a list of rows is expected, so
    // nothing in it is used.
    const std::string damaged = R"({"display_id": 1, "cutout_quality": "fast"})";
    testing::writeText(BubbleShapeStore::file(home), damaged);
    EXPECT_EQ(Toolbar::loadQuality(1, home, files), CutoutQuality::accurate);
    EXPECT_EQ(Toolbar::saveQuality(CutoutQuality::fast, 1, home, files),
        "The camera bubble file is damaged. It was left alone.");
    EXPECT_EQ(Toolbar::saveHidden(true, 1, home, files), "The camera bubble file is damaged. It was left alone.");
    EXPECT_EQ(testing::readText(BubbleShapeStore::file(home)), damaged);

    FakeFileManager failing;
    failing.fail(FileOperation::write, "camera-bubbles");
    // With the file removed first, the failed save has to leave no file behind, not even an empty
    // or partial one.
    std::filesystem::remove(BubbleShapeStore::file(home));
    EXPECT_EQ(Toolbar::saveHidden(true, 1, home, failing),
        StoredFile::named(BubbleShapeStore::file(home)) + " could not be written: Input/output error.");
    EXPECT_FALSE(std::filesystem::exists(BubbleShapeStore::file(home)));
}

} // namespace
} // namespace ostrel
