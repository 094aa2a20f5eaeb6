/*
 * Checks the small rules that decide what gets captured: how a window is labelled, whether a
 * picked window may be shown, which display a pick resolves to, whether a chosen device is still
 * present, and when two choices are equal. The functions are called directly with plain values, so
 * no real screen or camera is involved.
 */
#include "Studio/CaptureChoice.hpp"
#include "Capture/DisplayKey.hpp"
#include "Capture/ListedWindow.hpp"
#include "Capture/SourceOrder.hpp"
#include "Capture/WindowCapture.hpp"
#include "Studio/SelectedDisplay.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Picture = CaptureChoice::Picture;

TEST(ListedWindow, LabelJoinsTrimmedAppAndTitleOrFallsBack)
{
    struct Case {
        const char* title;
        const char* app;
        const char* label;
    } cases[] = {
        {"  notes.txt \n", " Code ", "Code \u00B7 notes.txt"},
        {" word \n", "", "word"},
        {"", "Terminal", "Terminal"},
        {" \n", "  ", "Window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ((ListedWindow {7, c.title, c.app}).label(), c.label);
    }
}

TEST(WindowCaptureDecision, TellsGoneAndHiddenWindowsApart)
{
    // Id 7 is listed twice on purpose. The first owner decides, so hiding Slack hides window 7
    // while hiding Other does not.
    const std::vector<WindowOwner> owners {{7, "  Slack  "}, {8, ""}, {7, "Other"}};
    // A display picture is shown even with a hidden app named and no owners given.
    EXPECT_EQ(WindowCaptureDecision::decide(Picture::display(7), {}, {"slack"}), WindowCapture::show);
    EXPECT_EQ(WindowCaptureDecision::decide(Picture::window(9), owners, {}), WindowCapture::gone);
    EXPECT_EQ(status(WindowCapture::gone), "That window is gone.");
    // App names match after trimming and without regard to case: " slack" hides the owner "  Slack
    // ".
    EXPECT_EQ(WindowCaptureDecision::decide(Picture::window(7), owners, {"mail", " slack"}), WindowCapture::hidden);
    EXPECT_EQ(status(WindowCapture::hidden), "That app is hidden from capture.");
    EXPECT_EQ(WindowCaptureDecision::decide(Picture::window(7), owners, {"Other"}), WindowCapture::show);
    EXPECT_EQ(WindowCaptureDecision::decide(Picture::window(8), owners, {"  "}), WindowCapture::hidden);
    EXPECT_EQ(status(WindowCapture::show), std::nullopt);
}

TEST(SelectedDisplay, PicksFollowTheirRule)
{
    // An automatic pick takes the main display if it is offered, otherwise the first one offered:
    // with 5 and 9 available, main 9 gives 9 but main 3 gives 5. An explicit pick is never swapped
    // for another display, so 4 gives nothing when only 5 is offered. Id 0 is a valid display,
    // which is why absence is an empty optional and not zero.
    struct Case {
        const char* label;
        Picture picture;
        std::vector<std::uint32_t> available;
        std::uint32_t mainID;
        std::optional<std::uint32_t> id;
    } cases[] = {
        {"automatic, main offered", Picture::automatic(), {5, 9}, 9, 9},
        {"automatic, main not offered", Picture::automatic(), {5, 9}, 3, 5},
        {"automatic, nothing offered", Picture::automatic(), {}, 3, std::nullopt},
        {"picked display not offered", Picture::display(4), {5}, 5, std::nullopt},
        {"picked display 0", Picture::display(0), {0, 5}, 5, 0},
        {"window", Picture::window(12), {5, 9}, 9, std::nullopt},
        {"window, nothing offered", Picture::window(12), {}, 9, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(SelectedDisplay::id(c.picture, c.available, c.mainID), c.id);
    }
}

TEST(SourceOrder, KeptDeviceComparesIdsExactly)
{
    EXPECT_EQ(SourceOrder::kept(DeviceChoice::automatic(), {"a"}).kind, KeptDevice::Kind::automatic);
    EXPECT_EQ(SourceOrder::kept(DeviceChoice::chosen("cam-A"), {"cam-A"}), (KeptDevice {KeptDevice::Kind::chosen, "cam-A"}));
    // A device that differs only in letter case counts as unplugged, and the result still carries
    // the chosen id.
    EXPECT_EQ(SourceOrder::kept(DeviceChoice::chosen("cam-A"), {"CAM-A"}),
        (KeptDevice {KeptDevice::Kind::unplugged, "cam-A"}));
}

TEST(CaptureChoice, HiddenNamesInAnotherOrderMakeAnotherChoice)
{
    const CaptureChoice first {Picture::automatic(), {"A", "B"}, false, true};
    const CaptureChoice second {Picture::automatic(), {"B", "A"}, false, true};
    // Hidden names compare as a sequence, so the same names in another order make the choices
    // unequal.
    EXPECT_NE(first, second);
    EXPECT_EQ(first, (CaptureChoice {Picture::automatic(), {"A", "B"}, false, true}));
}

TEST(DisplayKey, FallsBackToTheDisplayNumber)
{
    EXPECT_EQ(DisplayKey::stable(77, "edid-10AC"), "edid-10AC");
    EXPECT_EQ(DisplayKey::stable(77, ""), "display:77");
}

} // namespace
} // namespace ostrel
