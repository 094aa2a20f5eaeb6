// The menu bar's studio menus, the stage picture and the floating bubble's host, panels and
// toolbar face, built offscreen over fakes.
#include "BubblePicture.hpp"
#include "BubbleToolbarFace.hpp"
#include "LiveBubbleHost.hpp"
#include "LiveBubblePanel.hpp"
#include "PixelFixtures.hpp"
#include "QtTestApplication.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Controllers/StudioMenuCommands.hpp"
#include "Capture/CameraMicFeed.hpp"
#include "StudioRig.hpp"
#include "Studio/BubbleSizeStore.hpp"
#include "Support/FileManager.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace ostrel {
namespace {

using Control = LiveBubbleToolbar::Control;

// Finds an entry by its object name, the id its command was given, looking through the menus in
// order, so the first match wins. It gives null when no menu holds the id, and most callers below
// use the result without a check.
QAction* action(const StudioMenuCommands& commands, const char* id)
{
    for (QMenu* menu : commands.menus()) {
        for (QAction* entry : menu->actions()) {
            if (entry->objectName() == id)
                return entry;
        }
    }
    return nullptr;
}

// itemTitle and shortcut share the work between them. A key without the command modifier has no
// QKeySequence, so it is spelled out after a tab in the title, which Qt draws in the menu's
// shortcut column. A key with it becomes a real shortcut and stays out of the title.
TEST(StudioMenuCommandsTests, TitlesShowCurrentItemsAndKeysThatCannotBeShortcuts)
{
    // The two flags after the letter are command and shift, in that order: F with only the second
    // reads Shift+F, and R with both becomes Ctrl+Shift+R.
    MenuKey shifted {"F", false, true, false, false, "⇧F"};
    MenuKey command {"R", true, true, false, false, "⌘⇧R"};
    EXPECT_EQ(StudioMenuCommands::itemTitle({"fit", "Fit", shifted, true, true}), QString("Fit ✓\tShift+F"));
    EXPECT_EQ(StudioMenuCommands::itemTitle({"record", "Record", command, true, false}), QString("Record"));
    EXPECT_EQ(StudioMenuCommands::itemTitle({"camera-home", std::string("Camera · ") + CameraMicFeed::cameraPermissionStatus,
                  std::nullopt, true, false}),
        QString("Camera · Camera is off for OstrelMac. The preview stays on the display until this user has access "
                "(Settings › General says what to change)."))
        << "a device's status is said in this system's words";
    EXPECT_EQ(StudioMenuCommands::shortcut(command), QKeySequence("Ctrl+Shift+R"));
    EXPECT_TRUE(StudioMenuCommands::shortcut(shifted).isEmpty());
    // With no items to look in, the id itself comes back as the title.
    EXPECT_EQ(StudioMenuCommands::title({}, "displays"), QString("displays"));
}

TEST(StudioMenuCommandsTests, TheSevenMenusFollowTheControllerAndRunItsCommands)
{
    // The order of these declarations matters: the menu is built on the rig's services and the
    // commands on the menu and the bar, and at the end of the test they are destroyed in reverse,
    // users first.
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    QMenuBar bar;
    StudioMenuCommands commands(menu, bar);
    ASSERT_EQ(bar.actions().size(), 7);
    QStringList titles;
    for (QAction* entry : bar.actions())
        titles << entry->text();
    EXPECT_EQ(titles, (QStringList {"Displays", "Screens", "Record", "Presets", "Layout", "Camera", "Prompter"}));
    // An ASSERT, so that a missing entry ends the test here rather than at the null pointer the
    // next check would follow.
    ASSERT_NE(action(commands, "display-home"), nullptr);
    EXPECT_EQ(action(commands, "display-home")->text(), QString("Screen")) << "no window focused";

    // The one screen is set before the sources refresh, and its name is the text expected in the
    // Displays menu further down.
    rig.content.setScreens({{7, {0, 0, 1920, 1080}, "Display 1920 × 1080", ""}});
    const auto window = rig.window();
    window.sources->refresh(testing::TestHome::path());
    menu.attach("A", window);
    menu.open(ShellSection::studio, "A");
    QApplication::processEvents();
    // The way to the Studio page and the pick of the display showing are told apart.
    QStringList displays;
    for (const QAction* entry : commands.menus().front()->actions())
        displays << entry->text();
    EXPECT_EQ(displays.join(" | ").toStdString(), "Studio · Display 1920 × 1080 | Display 1920 × 1080 ✓");
    // popup returns at once, where exec would wait for a choice and hang the test.
    commands.menus().front()->popup({0, 0});
    QApplication::processEvents();
    testing::saveScreenshot(commands.menus().front()->grab().toImage(), QStringLiteral("menu-displays"));
    commands.menus().front()->close();
    // The entry is looked up by id again for each check after this, so the test does not depend on
    // whether the menus keep their actions or build new ones when the state changes.
    action(commands, "record")->trigger();
    rig.settle();
    QApplication::processEvents();
    EXPECT_EQ(action(commands, "record")->text(), QString("Stop"));
    EXPECT_FALSE(action(commands, "layout-grid")->isEnabled()) << "layouts wait while recording";
    // Record and Stop are one entry: its text changed, but its key did not.
    EXPECT_EQ(action(commands, "record")->shortcut(), QKeySequence("Ctrl+Shift+R"));
}

// Members are initialised in the order they are declared, and both the menu and the window are
// made from the rig, so the rig has to stay first. It is then also the last to be destroyed.
struct Picture {
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    WindowStudio window = rig.window();
};

TEST(BubblePictureTests, WithoutAFrameTheStageWaitsAndArrowsPassOnOutsideBubbleLayouts)
{
    Picture picture;
    picture.menu.attach("A", picture.window);
    BubblePicture stage(picture.window.preview, picture.menu.windows(), picture.menu.bubble(), picture.menu, /*fillsStage=*/true);
    const QImage drawn = testing::render(stage, QSize(960, 540));
    // The point lies at the middle of the left edge, clear of the rounded corners, so black here
    // is the stage's own ground and not the backdrop behind it.
    EXPECT_TRUE(testing::near(drawn.pixelColor(5, 270), Qt::black));
    EXPECT_EQ(stage.accessibleName(), QString("Live scene preview"));
    EXPECT_FALSE(stage.handle()) << "no bubble has been drawn yet";

    // With fillsStage off the picture is held to a greatest width. The widget is made 1200 by 900
    // so that this limit, and not the widget's size, decides the picture area.
    BubblePicture quick(picture.window.preview, picture.menu.windows(), picture.menu.bubble(), picture.menu, /*fillsStage=*/false);
    (void)testing::render(quick, QSize(1200, 900));
    EXPECT_DOUBLE_EQ(quick.pictureArea().width(), BubblePicture::smallMaximumWidth);
    EXPECT_NEAR(quick.pictureArea().height(), BubblePicture::smallMaximumWidth * 9.0 / 16, 1) << "16:9 without a frame";

    quick.setFocus();
    QTest::keyClick(&quick, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(picture.menu.bubble().bubblePoint().x, 0.98);
    QTest::keyClick(&quick, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(picture.menu.bubble().bubblePoint().y, 0.92);
    // In the grid layout the same Left key must leave the bubble alone. Had the view still acted
    // on it, x would have moved on from the 0.98 the first press left.
    picture.window.preview->compositor().setLayout(StudioLayout::grid);
    QTest::keyClick(&quick, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(picture.menu.bubble().bubblePoint().x, 0.98);
}

// Dragging the grip in the bubble's corner sideways resizes the bubble by the share of the
// picture's width the pointer moved, on the large stage and on the quick page's picture alike.
TEST(BubblePictureTests, DraggingTheGripResizesTheBubbleOnTheStageAndTheQuickPicture)
{
    Picture picture;
    picture.menu.attach("A", picture.window);
    picture.menu.focus("A");
    Compositor& compositor = picture.window.preview->compositor();
    // The camera goes in before the preview, so that the display picture composed next has a
    // bubble to place. A failed ASSERT in here leaves only the lambda; the check on placedBubble
    // after the first call is what ends the test.
    const auto present = [&] {
        ASSERT_TRUE(compositor.presentCamera(*testing::greyPicture(640, 360, 200), "cam", "Cam"));
        const auto shown = compositor.presentPreview(*testing::greyPicture(1920, 1080, 40), "display-1", "Display 1");
        ASSERT_TRUE(shown);
        picture.window.preview->show(*shown);
    };
    present();
    ASSERT_TRUE(compositor.placedBubble());
    // Both kinds of view work on the same compositor and bubble size, so each pass has to hand
    // them on as it found them.
    for (const bool fills : {true, false}) {
        SCOPED_TRACE(fills ? "stage" : "quick");
        BubblePicture view(picture.window.preview, picture.menu.windows(), picture.menu.bubble(), picture.menu, fills);
        (void)testing::render(view, QSize(960, 540));
        // The grip is asked for after the render, once the view has a size and a picture to place
        // it in. Its rectangle counts from the picture area's corner, not the widget's.
        const auto grip = view.resizeHandle();
        ASSERT_TRUE(grip);
        const QRectF area = view.pictureArea();
        const LayoutSlot slot = *compositor.placedBubble();
        // The slot is in pixels of the 1920 by 1080 program and the grip in those of the view,
        // hence the scaling. In an area 960 wide, a bubble ending at program x 1900 has its grip
        // end at 1900 × 960 / 1920 = 950.
        EXPECT_NEAR(grip->right(), area.width() * (slot.x + slot.width) / 1920.0, 0.5) << "in the bubble's corner";
        EXPECT_NEAR(grip->bottom(), area.height() * (slot.y + slot.height) / 1080.0, 0.5);

        const double before = picture.menu.bubble().bubbleSize();
        // Mouse events take widget coordinates, so the area's offset is added back before rounding
        // to a whole pixel.
        const QPoint press = (grip->center() + area.topLeft()).toPoint();
        QTest::mousePress(&view, Qt::LeftButton, {}, press);
        EXPECT_TRUE(view.resizing());
        // A tenth of the width in whole pixels: 96 in an area 960 wide. Rounding is off by half a
        // pixel at most, about 0.0005 of that width, which the tolerance of 0.002 below covers.
        const int moved = static_cast<int>(std::lround(area.width() * 0.1));
        QTest::mouseMove(&view, press - QPoint(moved, 0));
        EXPECT_NEAR(picture.menu.bubble().bubbleSize(), before - 0.1, 0.002);
        EXPECT_NEAR(compositor.cameraBubble().size, picture.menu.bubble().bubbleSize(), 1e-9) << "the program follows";
        // Composes a fresh frame with the changed size, so that the saved picture shows the bubble
        // as dragged.
        present();
        if (fills)
            testing::saveScreenshot(testing::render(view, QSize(960, 540)), "stage-resize-grip-dragged");
        // Half the picture's width to the right of the press would add about 0.5 to the starting
        // size, well past the limit, so the result must be exactly 0.60.
        QTest::mouseMove(&view, press + QPoint(moved * 5, 0));
        EXPECT_DOUBLE_EQ(picture.menu.bubble().bubbleSize(), 0.60) << "held to the largest size";
        QTest::mouseRelease(&view, Qt::LeftButton, {}, press + QPoint(moved * 5, 0));
        EXPECT_FALSE(view.resizing());
        EXPECT_FALSE(view.holding()) << "a resize moves nothing";
        // Puts the first size back and presents again, because the next pass reads both the size
        // and the placed slot as its starting point.
        picture.menu.bubble().setBubbleSize(before, SourceBoard::defaultHome());
        present();
    }
}

// A drag of the grip shows each size at once but writes camera-bubbles.json once, at the release;
// while a take records the grip changes nothing, as the size row, which is off then.
TEST(BubblePictureTests, TheGripStoresItsSizeAtTheReleaseAndDoesNothingWhileRecording)
{
    Picture picture;
    picture.menu.attach("A", picture.window);
    picture.menu.focus("A");
    picture.menu.open(ShellSection::studio, "A");
    Compositor& compositor = picture.window.preview->compositor();
    ASSERT_TRUE(compositor.presentCamera(*testing::greyPicture(640, 360, 200), "cam", "Cam"));
    const auto shown = compositor.presentPreview(*testing::greyPicture(1920, 1080, 40), "display-1", "Display 1");
    ASSERT_TRUE(shown);
    picture.window.preview->show(*shown);
    BubblePicture view(picture.window.preview, picture.menu.windows(), picture.menu.bubble(), picture.menu, /*fillsStage=*/true);
    (void)testing::render(view, QSize(960, 540));
    const auto grip = view.resizeHandle();
    ASSERT_TRUE(grip);
    const QRectF area = view.pictureArea();
    const QPoint press = (grip->center() + area.topLeft()).toPoint();
    // Three hundredths of the width, rounded: in an area 960 wide 28.8 becomes 29 pixels, or
    // 0.0302. Two steps make 58 pixels, or 0.0604, still within 0.002 of the expected 0.06.
    const int step = static_cast<int>(std::lround(area.width() * 0.03));
    const std::filesystem::path home = SourceBoard::defaultHome();
    const std::filesystem::path file = BubbleSizeStore::file(home);
    // Loads the size from the file at each call, for the display the studio shows, so it tells
    // what was written and not what the bubble holds in memory.
    const auto stored = [&] { return BubbleSizeStore::load(picture.menu.windows().studioDisplayID(), home, FileManager::standard()); };

    const double before = picture.menu.bubble().bubbleSize();
    // The whole text of the file is kept, so a change to any entry during the drag would show, not
    // just one to this display's size.
    const std::string untouched = testing::readText(file);
    QTest::mousePress(&view, Qt::LeftButton, {}, press);
    for (const int steps : {1, 2}) {
        QTest::mouseMove(&view, press - QPoint(step * steps, 0));
        EXPECT_NEAR(picture.menu.bubble().bubbleSize(), before - 0.03 * steps, 0.002);
        EXPECT_NEAR(compositor.cameraBubble().size, picture.menu.bubble().bubbleSize(), 1e-9);
        EXPECT_EQ(testing::readText(file), untouched) << "nothing is written while the grip moves";
    }
    QTest::mouseRelease(&view, Qt::LeftButton, {}, press - QPoint(step * 2, 0));
    const double dragged = picture.menu.bubble().bubbleSize();
    EXPECT_NEAR(stored(), dragged, 1e-9) << "the release writes the size";

    picture.menu.perform("record", LiveProgram::ExplicitStop::menu);
    picture.rig.settle();
    ASSERT_TRUE(compositor.isRecording());
    // A new baseline is needed: the release above has changed the file, and this one also takes in
    // whatever starting the take wrote.
    const std::string recordingStarted = testing::readText(file);
    ASSERT_TRUE(compositor.presentCamera(*testing::greyPicture(640, 360, 200), "cam", "Cam"));
    picture.window.preview->show(*compositor.presentPreview(*testing::greyPicture(1920, 1080, 40), "display-1", "Display 1"));
    testing::saveScreenshot(testing::render(view, QSize(960, 540)), "stage-resize-grip-recording");
    // The grip is fetched again because the drag made the bubble smaller and so moved its corner.
    // The picture area still holds, as the view is drawn at the same size.
    const auto recordingGrip = view.resizeHandle();
    ASSERT_TRUE(recordingGrip) << "the grip still shows, dimmed";
    const QPoint held = (recordingGrip->center() + area.topLeft()).toPoint();
    QTest::mousePress(&view, Qt::LeftButton, {}, held);
    EXPECT_FALSE(view.resizing());
    QTest::mouseMove(&view, held + QPoint(step * 2, 0));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, held + QPoint(step * 2, 0));
    // Compared exactly, unlike during the drag: a move of two steps that got through would change
    // the size by about 0.06, and even a rounding through the store should not happen here.
    EXPECT_DOUBLE_EQ(picture.menu.bubble().bubbleSize(), dragged) << "the readout stays";
    EXPECT_DOUBLE_EQ(compositor.cameraBubble().size, dragged) << "the recorded bubble stays";
    EXPECT_EQ(testing::readText(file), recordingStarted) << "nothing is written";
    EXPECT_FALSE(view.holding()) << "a press on the grip moves no bubble either";
}

// The stage keeps each frame scaled to its size: a frame of another colour replaces the kept
// picture, a new size scales it again, and see-through pixels show over the area's black.
TEST(BubblePictureTests, TheStageShowsEachNewFrameAtItsOwnSize)
{
    Picture picture;
    picture.menu.attach("A", picture.window);
    BubblePicture stage(picture.window.preview, picture.menu.windows(), picture.menu.bubble(), picture.menu, /*fillsStage=*/true);
    // Builds a plain frame of one colour. The bytes run blue, green, red, alpha, so {0, 0, 255,
    // 255} is opaque red, and each call below passes a new count.
    const auto frame = [](std::array<std::uint8_t, 4> bgra, std::int64_t count, int width = 160, int height = 90) {
        auto image = std::make_shared<Compositor::PreviewImage>();
        image->width = width;
        image->height = height;
        for (int pixel = 0; pixel < image->width * image->height; ++pixel)
            image->bgra.insert(image->bgra.end(), bgra.begin(), bgra.end());
        return Compositor::PresentedDisplay {image->width, image->height, count, image};
    };
    picture.window.preview->show(frame({0, 0, 255, 255}, 1));
    EXPECT_TRUE(testing::near(testing::render(stage, QSize(960, 540)).pixelColor(480, 270), Qt::red));
    picture.window.preview->show(frame({255, 0, 0, 255}, 2));
    EXPECT_TRUE(testing::near(testing::render(stage, QSize(960, 540)).pixelColor(480, 270), Qt::blue));
    // No new frame is shown before this render: the blue one has to be scaled again for the new
    // size alone.
    const QImage smaller = testing::render(stage, QSize(640, 360));
    EXPECT_TRUE(testing::near(smaller.pixelColor(320, 180), Qt::blue));
    EXPECT_TRUE(testing::near(smaller.pixelColor(20, 180), Qt::blue)) << "the picture fills the smaller stage";
    picture.window.preview->show(frame({0, 255, 0, 128}, 3));
    // Green 255 at alpha 128 over black gives 255 × 128 / 255 = 128, so half-bright green.
    // Blending twice would leave about 64.
    EXPECT_TRUE(testing::near(testing::render(stage, QSize(640, 360)).pixelColor(320, 180), QColor(0, 128, 0)));
    // An opaque picture shrunk by an uneven step keeps its colours (to the scaler's rounding): that
    // rounding of its alpha is no see-through, which would darken the whole picture once more.
    picture.window.preview->show(frame({100, 150, 200, 255}, 4, 960, 540));
    // From 960 by 540 to 920 by 518 the two sides shrink by slightly different factors, about
    // 0.958 and 0.959. The bytes 100, 150, 200 are blue, green and red, so red is the one expected
    // near 200.
    const QColor shown = testing::render(stage, QSize(920, 518)).pixelColor(460, 259);
    EXPECT_LE(std::abs(shown.red() - 200), 2);
    EXPECT_LE(std::abs(shown.green() - 150), 2);
    EXPECT_LE(std::abs(shown.blue() - 100), 2);
}

// On screen, each new frame reaches the whole picture: the middle, drawn opaque on its own, and
// the rows by the rounded corners alike, while the corner itself keeps the window's backdrop.
TEST(BubblePictureTests, AShownStageRepaintsItsWholePictureWithEachFrame)
{
    Picture picture;
    picture.menu.attach("A", picture.window);
    BubblePicture stage(picture.window.preview, picture.menu.windows(), picture.menu.bubble(), picture.menu, /*fillsStage=*/true);
    const auto frame = [](std::array<std::uint8_t, 4> bgra, std::int64_t count) {
        auto image = std::make_shared<Compositor::PreviewImage>();
        image->width = 160;
        image->height = 90;
        for (int pixel = 0; pixel < image->width * image->height; ++pixel)
            image->bgra.insert(image->bgra.end(), bgra.begin(), bgra.end());
        return Compositor::PresentedDisplay {image->width, image->height, count, image};
    };
    (void)testing::render(stage, QSize(960, 540));
    // Reads the pixels from the screen instead of rendering the widget into an image. A render
    // draws everything afresh and would hide a region that the view forgot to repaint. Events run
    // first so that waiting paints are done.
    const auto onScreen = [&stage] {
        QApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(stage.winId()).toImage();
    };
    // A paint reaches the screen some time after it is asked for, so this tries again for up to
    // five seconds. All four points must match in the same shot.
    const auto shows = [&onScreen](const QColor& colour) {
        return testing::until(
            [&] {
                // On a stage of 960 by 540 the points are the centre and places two pixels in from
                // the top, left and bottom edges, each halfway along its side and so away from the
                // rounded corners.
                const QImage shot = onScreen();
                return testing::near(shot.pixelColor(480, 270), colour) && testing::near(shot.pixelColor(480, 2), colour)
                    && testing::near(shot.pixelColor(2, 270), colour) && testing::near(shot.pixelColor(480, 537), colour);
            },
            std::chrono::seconds(5));
    };
    picture.window.preview->show(frame({0, 0, 255, 255}, 1));
    EXPECT_TRUE(shows(Qt::red));
    picture.window.preview->show(frame({255, 0, 0, 255}, 2));
    EXPECT_TRUE(shows(Qt::blue)) << "the middle and the rows by the corners show the new frame";
    EXPECT_FALSE(testing::near(onScreen().pixelColor(0, 0), Qt::blue)) << "outside the rounded corner";
}

TEST(BubbleToolbarFaceTests, OnlyTheMarkedShapeOutlineFlipAndHideButtonsAreOn)
{
    int presses = 0;
    LiveBubbleToolbar::Chrome chrome;
    chrome.shape = BubbleShape::circle;
    chrome.border = true;
    chrome.mirrored = true;
    chrome.hidden = true;
    // Below the smallest size the readout gives: 0.05 would be 5%, but 12% is expected.
    chrome.size = 0.05;
    BubbleToolbarFace face(chrome, [&presses](Control) { ++presses; });
    EXPECT_EQ(face.sizeHint(), QSize(589, 42));
    (void)testing::render(face);
    EXPECT_EQ(face.width(), 589);
    // The list also holds buttons that only act, such as smaller and reset, which must not look
    // switched on whatever the chrome says.
    for (const Control control : {Control::circle, Control::round, Control::square, Control::cutout, Control::smaller,
             Control::larger, Control::border, Control::flip, Control::hide, Control::quality, Control::topLeft,
             Control::reset}) {
        const bool on = control == Control::circle || control == Control::border || control == Control::flip
            || control == Control::hide;
        EXPECT_EQ(face.button(control)->isOn(), on) << static_cast<int>(control);
    }
    EXPECT_EQ(face.sizeReadout()->text(), QString("12%"));
    // The description names what a press would do next: the bubble is hidden, so the button offers
    // to show it.
    EXPECT_EQ(face.button(Control::hide)->accessibleDescription(), QString("● Show"));
    EXPECT_EQ(face.button(Control::quality)->accessibleDescription(), QString("No cutout"));
    QTest::mouseClick(face.button(Control::reset), Qt::LeftButton);
    EXPECT_EQ(presses, 1);

    chrome.shape = BubbleShape::portrait;
    // Not a number compares false with everything, so limiting it to a range cannot be relied on
    // to catch it. The readout falls back to 22%.
    chrome.size = std::numeric_limits<double>::quiet_NaN();
    // The same face takes the new chrome, so the circle button that was on from the start has to
    // be switched off again.
    face.setChrome(chrome);
    EXPECT_FALSE(face.button(Control::circle)->isOn());
    EXPECT_EQ(face.sizeReadout()->text(), QString("22%"));
}

TEST(LiveBubbleHostTests, EachWindowsHostReportsNoOverlayWindowsUnderItsOwnOwner)
{
    Picture picture;
    picture.menu.attach("A", picture.window);
    QWidget first;
    QWidget second;
    // The hosts are children of the two widgets, which delete them. Both share one preview and one
    // bubble controller, so only their owner names keep their reports apart.
    auto* one = new LiveBubbleHost(picture.window.preview, picture.window.sources, picture.menu.captures(), picture.menu.bubble(), &first);
    auto* two = new LiveBubbleHost(picture.window.preview, picture.window.sources, picture.menu.captures(), picture.menu.bubble(), &second);
    (void)testing::render(first, QSize(10, 10));
    (void)testing::render(second, QSize(10, 10));
    EXPECT_NE(one->overlayOwner(), two->overlayOwner());
    EXPECT_TRUE(one->overlayOwner().starts_with("live-bubble."));
    // Each host has an entry even with no window to report, and at() would throw if one were
    // missing: an empty list is a report, not the lack of one.
    EXPECT_EQ(picture.menu.bubble().bubbleCaptures().size(), 2u);
    EXPECT_TRUE(picture.menu.bubble().bubbleCaptures().at(one->overlayOwner()).empty());
    EXPECT_FALSE(one->showsWindow());

    picture.window.sources->setLiveBubbleState(true, false);
    (void)picture.window.preview->compositor().claimEmptyRecording(
        testing::TestHome::path() / "take.mp4", RecordCodec::h264);
    picture.window.preview->compositor().setLayout(StudioLayout::smart);
    // Gives the host its chance to run again after the three changes above; without this, a count
    // of 1 would prove nothing.
    first.update();
    QApplication::processEvents();
    EXPECT_EQ(one->runs(), 1) << "the decision never changes, so the task does not run again";
    EXPECT_FALSE(one->panel().panel());

    // Puts a window number under the first host's owner by hand, so that the empty list after
    // hiding can only come from a new report. The entry is emptied, not removed.
    picture.menu.bubble().noteBubbleCapture({9}, one->overlayOwner());
    first.hide();
    EXPECT_TRUE(picture.menu.bubble().bubbleCaptures().at(one->overlayOwner()).empty()) << "going away reports again";
}

TEST(LiveBubblePanelTests, ClosingIsHarmlessAndOnlyAFarEnoughDragReportsAMove)
{
    // Closing without a panel must still clear the applied state, and a second close must find
    // nothing left to do.
    LiveBubblePanel empty;
    empty.applied = "shown";
    empty.close();
    empty.close();
    EXPECT_TRUE(empty.applied.empty());

    LiveBubblePanel controller;
    auto* panel = new LivePanel;
    controller.hold(panel, new LiveBubbleImage(panel));
    EXPECT_FALSE(panel->canBecomeKey());
    std::vector<QRect> moves;
    controller.onMove = [&moves](const QRect& frame) { moves.push_back(frame); };
    panel->move(100, 100);
    controller.windowDidMove();
    EXPECT_TRUE(moves.empty()) << "not dragging";
    controller.dragging = true;
    // The start is taken at the panel's present place, so the distances below count from here and
    // not from the earlier move to 100, 100.
    controller.dragStart = QPointF(panel->frameGeometry().topLeft());
    panel->move(panel->pos() + QPoint(4, 0));
    controller.windowDidMove();
    EXPECT_TRUE(moves.empty()) << "exactly 4 points is not a drag";
    // One more point makes 5 from the start of the drag, which is over 4 and reported. Measured
    // from the last move it would be only 1, so this also shows that the distance adds up.
    panel->move(panel->pos() + QPoint(1, 0));
    controller.windowDidMove();
    EXPECT_EQ(moves.size(), 1u);

    LiveBubbleToolbarPanel toolbar;
    int pressed = 0;
    toolbar.onPress = [&pressed](Control) { ++pressed; };
    toolbar.close();
    // Closing must keep the callback, even though no toolbar was ever shown. The ASSERT comes
    // first because calling an empty std::function throws.
    ASSERT_TRUE(toolbar.onPress);
    toolbar.onPress(Control::reset);
    EXPECT_EQ(pressed, 1);
}

} // namespace
} // namespace ostrel
