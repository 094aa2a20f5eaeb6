// Where the prompter opens, for studio windows placed anywhere on one or two screens.
#include "WindowPlacement.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Runs a table of studio and screen rectangles through WindowPlacement::over and checks the exact
// result. The window is centred over the studio, a quarter of the spare height down, then moved or
// shrunk to fit the screen.
TEST(WindowPlacementTests, TheWindowOpensOverTheStudioAndWhollyInsideItsScreen)
{
    const QSize prompter(960, 360);
    struct Case {
        const char* label;
        QRect studio;
        QRect screen;
        QRect expected;
    };
    // For the first row x is (1440 - 960) / 2 = 240 and y is (900 - 360) / 4 = 135. The second row
    // would give y 700 + 135 = 835, so it is held at 1080 - 360 = 720.
    const Case cases[] = {
        {"a studio filling a laptop screen", {0, 0, 1440, 900}, {0, 0, 1440, 900}, {240, 135, 960, 360}},
        {"a studio low on a large screen", {300, 700, 1440, 900}, {0, 0, 1920, 1080}, {540, 720, 960, 360}},
        {"a studio past the right edge", {1200, 100, 1440, 900}, {0, 0, 1920, 1080}, {960, 235, 960, 360}},
        {"a studio on the second screen", {2100, 50, 1440, 900}, {1920, 0, 2560, 1440}, {2340, 185, 960, 360}},
        {"a screen under the top panel", {0, 0, 1440, 300}, {0, 32, 1440, 868}, {240, 32, 960, 360}},
        {"a screen smaller than the window", {0, 0, 800, 600}, {0, 0, 800, 300}, {0, 0, 800, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QRect placed = WindowPlacement::over(c.studio, prompter, c.screen);
        EXPECT_EQ(placed, c.expected);
        EXPECT_TRUE(c.screen.contains(placed)) << "inside the screen";
    }
}

} // namespace
} // namespace ostrel
