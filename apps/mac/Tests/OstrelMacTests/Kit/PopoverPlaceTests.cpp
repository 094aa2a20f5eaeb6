// Where a popover opens beside its control: the asked side, the other where the asked one leaves
// the control's window or its screen, and moved sideways into it.
#include "Kit/PopoverPlace.hpp"

#include "QtTestApplication.hpp"

#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(PopoverPlaceTests, OpensOnTheAskedSideOrTheOtherOneAndStaysOnTheScreen)
{
    const QRect screen(0, 0, 1000, 800);
    const QSize size(300, 200);
    struct Case {
        const char* what;
        QRect anchor;
        PopoverPlace::Side side;
        QPoint at;
    };
    const Case cases[] = {
        {"below, with room", {100, 100, 80, 30}, PopoverPlace::Side::below, {100, 136}},
        {"below a control at the bottom: above it", {100, 740, 80, 30}, PopoverPlace::Side::below, {100, 534}},
        {"above, with room", {100, 500, 80, 30}, PopoverPlace::Side::above, {100, 294}},
        {"above a control at the top: below it", {100, 20, 80, 30}, PopoverPlace::Side::above, {100, 56}},
        {"near the right edge: moved left", {900, 100, 80, 30}, PopoverPlace::Side::below, {700, 136}},
        {"no room either way: the asked side", {100, 150, 80, 500}, PopoverPlace::Side::below, {100, 656}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        EXPECT_EQ(PopoverPlace::at(entry.anchor, size, entry.side, 6, screen), entry.at);
    }
}

// A control at the bottom of a window with the screen's room below it: the popover opens upward,
// inside the window; at the window's right edge it moves left into it.
TEST(PopoverPlaceTests, BesideAControlThePopoverStaysInsideItsWindow)
{
    QWidget window;
    window.setGeometry(40, 30, 400, 300);
    QWidget control(&window);
    control.setGeometry(340, 260, 50, 30);
    testing::render(window, window.size());
    const QRect screen = window.screen()->availableGeometry();
    const QPoint origin = window.mapToGlobal(QPoint());
    ASSERT_TRUE(screen.contains(QRect(origin, QSize(400, 300 + 120)))) << "the screen has room below the window";
    const QPoint at = PopoverPlace::beside(control, QSize(100, 100), PopoverPlace::Side::below, 6);
    EXPECT_EQ(at, origin + QPoint(300, 260 - 6 - 100));
}

} // namespace
} // namespace ostrel
