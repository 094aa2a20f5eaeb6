/*
 * Checks which displays smart layout may follow and when the picture should move to another one. A
 * saved list of display ids is first turned into a selection of the displays at hand, where an
 * empty list stands for all of them. The pointer position then picks a display among those, and an
 * answer is given only when the picture has to change. Pointer and display geometry come from the
 * input state and are rounded to whole numbers.
 */
#include "Studio/SmartFollow.hpp"
#include "Studio/SmartScreens.hpp"

#include "Platform/InputState/FakeInputState.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using IDs = std::vector<std::uint32_t>;
using Picture = CaptureChoice::Picture;

SmartScreenChoice saved(IDs ids)
{
    return {SmartScreenChoice::Saved {std::move(ids)}};
}

TEST(SmartScreens, SelectionStoredFormAndToggling)
{
    // Id 0 and the repeated 5 are dropped, and the order of first appearance is kept.
    EXPECT_EQ(SmartFollow::eligible({0, 5, 3, 5}), (IDs {5, 3}));
    EXPECT_EQ(SmartScreens::selection({}, {1, 2}), (IDs {1, 2}));
    // A saved display that is no longer there would leave nothing to follow, so the selection goes
    // back to all displays.
    EXPECT_EQ(SmartScreens::selection({9}, {1, 2}), (IDs {1, 2}));
    // The result follows the order of the displays at hand, not of the saved list.
    EXPECT_EQ(SmartScreens::selection({2, 1}, {1, 2, 3}), (IDs {1, 2}));
    EXPECT_TRUE(SmartScreens::included(3, {9}, {1, 3}));
    // A full selection is stored as the empty list, so a display connected later is included
    // without a new choice.
    EXPECT_EQ(SmartScreens::stored({1, 2}, {1, 2}), IDs {});
    EXPECT_EQ(SmartScreens::stored({}, {1, 2}), IDs {});
    EXPECT_EQ(SmartScreens::stored({2}, {1, 2}), (IDs {2}));
    // Switching off the last selected display is answered with a request to keep one, not with an
    // empty list, which would mean all of them.
    EXPECT_EQ(SmartScreens::toggle(1, false, {1}, {1, 2}), (SmartScreenChoice {SmartScreenChoice::NeedsOne {}}));
    EXPECT_EQ(SmartScreens::toggle(2, true, {1}, {1, 2}), saved({}));
    EXPECT_EQ(SmartScreens::toggle(7, true, {1}, {1, 2}), saved({1}));
    // The empty list is first spelled out as 1, 2 and 3, so taking 1 away leaves 2 and 3.
    EXPECT_EQ(SmartScreens::toggle(1, false, {}, {1, 2, 3}), saved({2, 3}));
}

TEST(SmartFollow, PictureFollowsThePointerAcrossSelectedDisplays)
{
    const std::vector<SmartFrame> frames {{1, 0, 0, 1440, 900}, {2, 1440, 0, 1920, 1080}};
    // The pointer height stays at 10, inside both displays, so x alone decides. An empty eligible
    // list again means all displays.
    const auto next = [&](StudioLayout layout, Picture picture, IDs eligible, std::int32_t x, std::uint32_t mainID = 1) {
        return SmartFollow::nextDisplay(layout, picture, frames, eligible, x, 10, mainID);
    };
    // Left and top edges belong to a display, right and bottom edges do not. So x 1440 falls on
    // display 2 alone, and y 900 lies just below display 1.
    EXPECT_EQ(SmartFollow::display(frames, 1440, 0), 2u);
    EXPECT_EQ(SmartFollow::display(frames, 0, 900), std::nullopt);
    EXPECT_EQ(next(StudioLayout::smart, Picture::display(1), {}, 1440), 2u);
    // No value means stay: the pointer is already on the display being shown.
    EXPECT_EQ(next(StudioLayout::smart, Picture::display(2), {}, 1440), std::nullopt);
    EXPECT_EQ(next(StudioLayout::smart, Picture::display(1), {1}, 2000), std::nullopt) << "display 2 is not selected";
    // The pointer is on display 2, which is shown but no longer selected, so the picture moves to
    // the selected display 1 without waiting for the pointer.
    EXPECT_EQ(next(StudioLayout::smart, Picture::display(2), {1}, 2000), 1u) << "left the selection";
    EXPECT_EQ(next(StudioLayout::smart, Picture::automatic(), {}, 20, 9), std::nullopt) << "first frame is current";
    // An automatic picture counts as showing the main display. That is 2 here and the pointer is
    // on 1, so it moves. The unknown main id 9 above falls back to the first frame.
    EXPECT_EQ(next(StudioLayout::smart, Picture::automatic(), {}, 20, 2), 1u);
    // A window picture stays put wherever the pointer goes, and so does a display picture in a
    // layout other than smart.
    EXPECT_EQ(next(StudioLayout::smart, Picture::window(44), {}, 2000), std::nullopt);
    EXPECT_EQ(next(StudioLayout::pip, Picture::display(1), {}, 2000), std::nullopt);
}

TEST(SmartFollow, ReadsPointerAndDisplaysFromTheWindowSystem)
{
    FakeInputState input;
    EXPECT_EQ(SmartFollow::cursor(input), std::nullopt);
    input.setPointer(PointerState {10.5, -3.5});
    // Halves round away from zero, so 10.5 becomes 11 and -3.5 becomes -4.
    EXPECT_EQ(SmartFollow::cursor(input), (SmartPoint {11, -4}));
    DisplayState display;
    display.id = 7;
    display.x = -1440.4;
    display.width = 1439.6;
    // A height of 0.2 would round to 0 and no pointer could lie on such a display, so sizes are
    // held to at least 1.
    display.height = 0.2;
    input.setDisplays({display});
    EXPECT_EQ(SmartFollow::screens(input), (std::vector<SmartFrame> {{7, -1440, 0, 1440, 1}}));
}

} // namespace
} // namespace ostrel
