// The camera bubble's look and place as the controller keeps them: refusals while the studio is
// busy, clamping and normalising, what reaches the compositor and what the stores remember.
#include "Controllers/StudioMenu.hpp"

#include "Studio/BubbleSizeStore.hpp"
#include "StudioRig.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

// Drives the bubble part of a StudioMenu over fakes and reads each setting back from up to three
// places: the controller, the compositor of the window's preview and the file under the home
// folder. These can differ on purpose, as when a size is remembered while the recording compositor
// keeps its own. Every test builds its own BubbleStudio, whose constructor lists a display before
// it attaches the window. Within a test the steps build on each other, so later expectations
// depend on values left by earlier ones.
constexpr double infinity = std::numeric_limits<double>::infinity();

struct BubbleStudio {
    // Members are built in the order they are declared, and the menu's initializer calls
    // rig.services(), so the rig has to come first. It is also destroyed last, after the menu and
    // the window that use it.
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    WindowStudio window;
    std::filesystem::path home = SourceBoard::defaultHome();

    // One display, `width` points wide, listed in the window's source board.
    explicit BubbleStudio(double width = 1920)
    {
        rig.content.setScreens({ShareableScreen {1, {0, 0, width, width * 9 / 16}, "Screen", "screen-1"}});
        window = rig.window();
        // The board is refreshed after the fake screens are set and before the window is attached,
        // so the menu meets a window whose display is already listed. The later sums in points
        // rely on that display's width.
        window.sources->refresh(home);
        menu.attach("A", window);
    }

    Compositor& compositor() const { return window.preview->compositor(); }
};

TEST(StudioMenuBubbleTests, WhileRecordingTheLookIsRefusedButTheSizeIsStillRemembered)
{
    BubbleStudio studio;
    (void)studio.compositor().claimEmptyRecording(testing::TestHome::path() / "take.mp4", RecordCodec::h264);
    // With the compositor claimed above, both setters are refused without a message: the shape
    // stays widescreen and the outline 0, the values a new studio starts with.
    studio.menu.bubble().setBubbleShape(BubbleShape::circle, studio.home);
    studio.menu.bubble().setOutlineWidth(9, studio.home);
    EXPECT_EQ(studio.menu.bubble().bubbleShape(), BubbleShape::widescreen);
    EXPECT_EQ(studio.menu.bubble().outlineWidth(), 0);
    EXPECT_EQ(studio.menu.bubble().bubbleMessage(), "");

    // Size is treated apart from the look. The controller and the file for display 1 take 0.3,
    // while the compositor stays at 0.22 so that the picture being recorded does not jump.
    studio.menu.bubble().setBubbleSize(0.3, studio.home);
    EXPECT_EQ(studio.menu.bubble().bubbleSize(), 0.3);
    EXPECT_EQ(studio.compositor().cameraBubble().size, 0.22) << "the running compositor is left alone";
    EXPECT_EQ(BubbleSizeStore::load(1, studio.home, FileManager::standard()), 0.3);
}

TEST(StudioMenuBubbleTests, ADamagedBubbleFileIsSaidWhenTheBubbleIsPlacedAndKept)
{
    const std::filesystem::path file = SourceBoard::defaultHome() / ".ostrel" / "camera-bubbles.json";
    // The first entry is valid and names display 1, but the bare 4 after it makes the whole file
    // count as damaged, so the circle is not picked up either.
    testing::writeText(file, "[{\"display_id\": 1, \"shape\": \"circle\"}, 4]");
    BubbleStudio studio;
    studio.menu.bubble().noteBubbleContext(studio.home, /*replacingSize=*/true);
    EXPECT_EQ(studio.menu.bubble().bubbleShape(), BubbleShape::widescreen) << "the defaults stand in";
    EXPECT_EQ(studio.menu.bubble().bubbleMessage(), "The camera bubble file is damaged. It was left alone.");
    // Changing the shape would normally save it. Here the same message must stand and the file
    // must keep its exact text, so that the entries still readable in it are not overwritten.
    studio.menu.bubble().setBubbleShape(BubbleShape::circle, studio.home);
    EXPECT_EQ(studio.menu.bubble().bubbleMessage(), "The camera bubble file is damaged. It was left alone.");
    EXPECT_EQ(testing::readText(file), "[{\"display_id\": 1, \"shape\": \"circle\"}, 4]");
}

TEST(StudioMenuBubbleTests, SizesWidthsAndColoursAreClampedAndNormalised)
{
    BubbleStudio studio;
    struct Case {
        double size;
        double kept;
    };
    // The size is a fraction of the display's width, held between 0.12 and 0.60. A size of 0.05 is
    // kept as 0.12, which on the 1920 point display is 230.4 points. The 0.3 case comes last
    // because the check after the loop expects that value.
    for (const Case entry : {Case {0.05, 0.12}, Case {0.9, 0.60}, Case {0.3, 0.3}}) {
        SCOPED_TRACE(entry.size);
        studio.menu.bubble().setBubbleSize(entry.size, studio.home);
        EXPECT_DOUBLE_EQ(studio.menu.bubble().bubbleSize(), entry.kept);
        EXPECT_DOUBLE_EQ(studio.compositor().bubblePointSize(), entry.kept * 1920);
    }
    // Infinity is refused with a message instead of being clamped to 0.60, so the 0.3 from the
    // loop stays.
    studio.menu.bubble().setBubbleSize(infinity, studio.home);
    EXPECT_EQ(studio.menu.bubble().bubbleMessage(), "camera size must be a finite number");
    EXPECT_DOUBLE_EQ(studio.menu.bubble().bubbleSize(), 0.3);

    // Outline widths are held between 0 and 32. Unlike the size, an infinite width is not refused:
    // it becomes 0, not the upper limit.
    for (const auto& [width, kept] : {std::pair {40.0, 32.0}, {-3.0, 0.0}, {7.0, 7.0}, {infinity, 0.0}}) {
        studio.menu.bubble().setOutlineWidth(width, studio.home);
        EXPECT_EQ(studio.menu.bubble().outlineWidth(), kept);
    }
    studio.menu.bubble().setBubbleBorder(true, studio.home);
    // Spaces are trimmed, the missing # is added and the letters are raised to capitals. Text that
    // is not a hex colour, such as the name tried below, turns into white rather than keeping the
    // previous colour.
    studio.menu.bubble().setOutlineColor("  ff8800  ", studio.home);
    EXPECT_EQ(studio.menu.bubble().outlineColor(), "#FF8800");
    EXPECT_EQ(studio.compositor().cutoutLook().outlineColor, "#FF8800");
    EXPECT_TRUE(studio.compositor().cutoutLook().border);
    studio.menu.bubble().setOutlineColor("orange", studio.home);
    EXPECT_EQ(studio.menu.bubble().outlineColor(), "#FFFFFF");
}

TEST(StudioMenuBubbleTests, ShapesBringTheirOwnLookAndTheCutoutKeepsOnlyRemove)
{
    BubbleStudio studio;
    studio.menu.bubble().setBubbleShape(BubbleShape::circle, studio.home);
    EXPECT_EQ(studio.compositor().cameraBubble().shape, BubbleShape::circle);
    EXPECT_EQ(studio.menu.bubble().bubbleLook().radius, 0.5);
    // Crop has a ceiling of 2.5, so 5 is cut to it, and the clamped value is what reaches the
    // compositor.
    studio.menu.bubble().setShapeField(BubbleShapeLook::Field::crop, 5, studio.home);
    EXPECT_EQ(studio.menu.bubble().bubbleLook().crop, 2.5);
    EXPECT_EQ(studio.compositor().cameraBubble().paint.crop, 2.5);
    // Shape fields are all passed as numbers. Shadow is read back as a switch, and 0.5 counts as
    // on.
    studio.menu.bubble().setShapeField(BubbleShapeLook::Field::shadow, 0.5, studio.home);
    EXPECT_TRUE(studio.menu.bubble().bubbleLook().shadow);

    studio.menu.bubble().setBubbleShape(BubbleShape::cutout, studio.home);
    EXPECT_TRUE(studio.compositor().cutoutLook().cutout);
    // Under the cutout a blur is replaced by the default background, while a removed background is
    // accepted as it is.
    studio.menu.bubble().setBackground(CameraBackground::blurred(0.5), studio.home);
    EXPECT_EQ(studio.menu.bubble().background(), CameraBackground {});
    studio.menu.bubble().setBackground(CameraBackground::removed(), studio.home);
    EXPECT_EQ(studio.menu.bubble().background(), CameraBackground::removed());

    studio.menu.bubble().setBubbleShape(BubbleShape::circle, studio.home);
    EXPECT_EQ(studio.menu.bubble().bubbleLook().crop, 2.5) << "the circle's paint was remembered";
}

TEST(StudioMenuBubbleTests, TheBubbleMovesOnlyInBubbleLayoutsAndSwapsCornerCounterClockwise)
{
    BubbleStudio studio;
    // A dragged point may leave the unit square, but only so far: 5 is held at 2 and -4 at -1.
    studio.menu.bubble().moveBubble({5, -4}, *studio.window.preview, 1, studio.home);
    EXPECT_EQ(studio.menu.bubble().bubblePoint(), (BubbleLayouts::Point {2, -1}));
    EXPECT_EQ(studio.compositor().cameraBubble().x, 2);

    // The swap starts from the nearest corner: (0.9, 0.1) counts as (1, 0) and goes to (0, 0), and
    // (0.1, 0.1) counts as (0, 0) and goes to (0, 1).
    for (const auto& [from, to] : {std::pair {BubbleLayouts::Point {0.9, 0.1}, BubbleLayouts::Point {0, 0}},
             {BubbleLayouts::Point {0.1, 0.1}, BubbleLayouts::Point {0, 1}}}) {
        studio.menu.bubble().moveBubble(from, *studio.window.preview, 1, studio.home);
        studio.menu.bubble().swapBubbleCorner(studio.home);
        EXPECT_EQ(studio.menu.bubble().bubblePoint(), to);
    }
    // The last swap left x at 0, so one nudge of 0.08 gives exactly 0.08.
    studio.menu.bubble().nudgeBubble(0.08, 0, studio.home);
    EXPECT_DOUBLE_EQ(studio.menu.bubble().bubblePoint().x, 0.08);

    // The full layout places no bubble, so a nudge and a swap must both leave the point where it
    // was, ready for a layout that does.
    studio.menu.bubble().setLayout("full", studio.home);
    EXPECT_FALSE(studio.menu.bubble().placesBubble());
    const BubbleLayouts::Point held = studio.menu.bubble().bubblePoint();
    studio.menu.bubble().nudgeBubble(0.08, 0, studio.home);
    studio.menu.bubble().swapBubbleCorner(studio.home);
    EXPECT_EQ(studio.menu.bubble().bubblePoint(), held);
}

TEST(StudioMenuBubbleTests, RememberedPositionsFollowTheLayout)
{
    BubbleStudio studio;
    studio.menu.bubble().setRememberBubbleLayouts(true, studio.home);
    ASSERT_TRUE(studio.menu.bubble().rememberBubbleLayouts()) << studio.menu.bubble().bubbleMessage();
    // This point is stored for the layout the studio opens in. It has to be set after remembering
    // is switched on, since it is what the return to pip below brings back.
    studio.menu.bubble().moveBubble({0, 0}, *studio.window.preview, 1, studio.home);
    studio.menu.bubble().setLayout("custom", studio.home);
    EXPECT_EQ(studio.menu.bubble().bubblePoint(), (BubbleLayouts::Point {0, 0})) << "nothing kept for custom: the point stays";
    studio.menu.bubble().moveBubble({1, 0}, *studio.window.preview, 1, studio.home);
    studio.menu.bubble().setLayout("pip", studio.home);
    EXPECT_EQ(studio.menu.bubble().bubblePoint(), (BubbleLayouts::Point {0, 0}));
    studio.menu.bubble().setLayout("custom", studio.home);
    EXPECT_EQ(studio.menu.bubble().bubblePoint(), (BubbleLayouts::Point {1, 0}));
}

TEST(StudioMenuBubbleTests, MovingToAWiderDisplayKeepsTheBubbleWidthInPoints)
{
    BubbleStudio studio(1440);
    // 300 points on a 1440 point display is a size of about 0.208. Kept as a fraction, that would
    // grow to about 533 points on the wider display.
    studio.compositor().setBubblePoints(300, 1, 1440);
    // The capture moves to a display 2560 points wide.
    studio.rig.content.setScreens({ShareableScreen {1, {0, 0, 1440, 900}, "Left", "left"},
        ShareableScreen {2, {1440, 0, 2560, 1440}, "Right", "right"}});
    studio.window.sources->refresh(studio.home);
    studio.window.sources->setPicture(CaptureChoice::Picture::display(2));
    studio.menu.bubble().noteBubbleContext(studio.home, /*replacingSize=*/true);
    // 300 / 2560 is about 0.117, below the floor of 0.12. The controller's size is raised, yet the
    // compositor keeps 300 points and not the 307.2 that 0.12 would give.
    EXPECT_DOUBLE_EQ(studio.compositor().bubblePointSize(), 300);
    EXPECT_DOUBLE_EQ(studio.menu.bubble().bubbleSize(), 0.12) << "300 / 2560 is raised to the floor";
}

} // namespace
} // namespace ostrel
