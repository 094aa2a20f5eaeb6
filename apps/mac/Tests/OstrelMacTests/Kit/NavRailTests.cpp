/*
 * Runs the navigation rail against a studio window and a menu from the test rig and checks its
 * marks, its brand mark and what its rows open. State flows one way: the menu and the compositor
 * hold it, and the rail reads both when the menu changes, so a change made in the compositor alone
 * shows only after the next menu call. Clicks and keys go the other way, from a row to the page
 * that the menu holds for window "A".
 */
#include "Live/FakeLiveFrameSink.hpp"
#include "Kit/NavRail.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Kit/BrandMark.hpp"
#include "Kit/KitFocus.hpp"
#include "QtTestApplication.hpp"
#include "Controllers/StudioMenu.hpp"
#include "StudioRig.hpp"
#include "TestHome.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QIcon>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace ostrel {
namespace {

using testing::render;

// The members are built in this order and each needs the ones above it: the studio comes from the
// rig, the compositor from the studio's preview, and the rail takes the preview and the menu.
// Destruction runs backwards, so the rail goes first.
struct Window {
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    Compositor* compositor = &studio.preview->compositor();
    StudioMenu menu;
    NavRailView rail{*studio.preview, menu, "A"};
};

TEST(NavRailTests, MarksFollowTheControllerAndTheCompositor)
{
    Window window;
    render(window.rail, QSize(84, 800));
    NavRailRow* record = window.rail.row(ShellSection::studio);
    EXPECT_TRUE(record->isSelected()) << "a window the controller does not know reads as the quick page";

    window.menu.attach("A", window.studio);
    window.menu.open(ShellSection::project, "A");
    EXPECT_TRUE(record->isSelected());
    // The studio and project sections share one row, so a look-up by either gives the same
    // pointer.
    EXPECT_EQ(window.rail.row(ShellSection::project), record);

    // The countdown before a capture already counts as recording for the badge and the spoken
    // description.
    window.menu.captures().setCapture(CapturePhases::Counting{CaptureKind::project, 3, 1});
    ASSERT_NE(record->badge(), nullptr);
    EXPECT_EQ(record->badge()->color(), ZephylTheme::tally());
    EXPECT_EQ(record->accessibleDescription(), "Recording");

    (void)window.compositor->startPublishing(std::make_shared<FakeLiveFrameSink>());
    EXPECT_EQ(window.rail.row(ShellSection::goLive)->badge(), nullptr) << "the compositor is read when the menu changes";
    // The page is already open; the call serves as the menu change that makes the rail read the
    // compositor again.
    window.menu.show(ShellSection::project, "A", false);
    NavRailRow* live = window.rail.row(ShellSection::goLive);
    ASSERT_NE(live->badge(), nullptr);
    EXPECT_EQ(live->badge()->color(), ZephylTheme::signal());
    EXPECT_EQ(live->accessibleDescription(), "Live");
    for (const ShellSection section : {ShellSection::looks, ShellSection::library, ShellSection::editor,
             ShellSection::settings}) {
        EXPECT_EQ(window.rail.row(section)->badge(), nullptr);
    }

    (void)window.compositor->claimEmptyRecording(testing::TestHome::path() / "take.mp4", RecordCodec::h264);
    // The capture is over, but the compositor still holds the claimed recording, and either of the
    // two keeps the badge.
    window.menu.captures().setCapture(CapturePhases::Idle{});
    EXPECT_NE(record->badge(), nullptr) << "the live program take still records";
    (void)window.compositor->stopRecording();
    window.compositor->stopPublishing();
    // Stopping the compositor does not refresh the rail by itself; opening a page does, and both
    // badges go with it.
    window.menu.open(ShellSection::library, "A");
    EXPECT_EQ(record->badge(), nullptr);
    EXPECT_EQ(live->badge(), nullptr);
    EXPECT_TRUE(window.rail.row(ShellSection::library)->isSelected());
    const double target = window.rail.row(ShellSection::library)->geometry().center().y();
    EXPECT_TRUE(QTest::qWaitFor(
        [&window, target] {
            const auto bar = window.rail.selectionBar();
            return bar && std::abs(bar->center().y() - target) <= 1.0;
        },
        5000))
        << "the bar slides to the library row";
}

TEST(NavRailTests, TheRailsTopShowsTheStudiosMark)
{
    const QIcon mark = BrandMark::icon();
    ASSERT_FALSE(mark.isNull());
    const QImage drawn = mark.pixmap(QSize(512, 512)).toImage();
    ASSERT_EQ(drawn.size(), QSize(512, 512)) << "the mark is a drawing that scales";
    testing::saveScreenshot(drawn, "brand-mark");
    EXPECT_TRUE(testing::near(drawn.pixelColor(392, 126), ZephylTheme::tally(), 12)) << "the tally dot rides the orbit";

    Window window;
    render(window.rail, QSize(84, 800));
    auto* top = window.rail.findChild<QWidget*>("navRailMark");
    ASSERT_NE(top, nullptr);
    const QImage shown = top->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QImage expected(top->size(), QImage::Format_ARGB32);
    // On a transparent ground the alpha of expected shows where the mark itself has ink.
    expected.fill(Qt::transparent);
    QPainter painter(&expected);
    mark.paint(&painter, expected.rect(), Qt::AlignCenter);
    painter.end();
    // Counts only pixels that the mark covers almost fully, with alpha above 200. Softer edge
    // pixels mix with the rail's background in one picture and with nothing in the other, so they
    // would differ even for the right mark.
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (expected.pixelColor(x, y).alpha() > 200 && !testing::near(shown.pixelColor(x, y), expected.pixelColor(x, y), 24))
                ++differing;
    EXPECT_LT(differing, 20) << "the rail draws the mark, not a stand-in";
    testing::saveScreenshot(render(window.rail, QSize(84, 800)), "nav-rail-mark");
}

TEST(NavRailTests, RecordRowOpensTheRememberedRecordPage)
{
    Window window;
    render(window.rail, QSize(84, 800));
    window.menu.attach("A", window.studio);
    const auto file = SourceBoard::defaultHome() / ".ostrel" / "record-mode.txt";
    struct Case {
        const char* label;
        const char* stored; // none: no file
        ShellSection opened;
    };
    // "looks" names a real section but not a record page, so it falls back to the quick page like
    // any unknown text.
    const Case cases[] = {
        {"nothing stored", nullptr, ShellSection::quick},
        {"studio", "studio", ShellSection::studio},
        {"project", "project", ShellSection::project},
        {"any other text", "looks", ShellSection::quick},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        // Starting from the library page keeps the result of the case before from passing as this
        // one's.
        window.menu.open(ShellSection::library, "A");
        // Removing a file that is not there is no error, so the first case needs no check.
        std::filesystem::remove(file);
        if (entry.stored)
            testing::writeText(file, entry.stored);
        // The file changes after the rail was built, so the row has to read it at the click.
        QTest::mouseClick(window.rail.row(ShellSection::studio), Qt::LeftButton);
        EXPECT_EQ(window.menu.windows().pages().page("A").section, entry.opened);
    }

    QTest::mouseClick(window.rail.row(ShellSection::settings), Qt::LeftButton);
    EXPECT_EQ(window.menu.windows().pages().page("A").section, ShellSection::settings);
    // The section is the same before and after the second click, so only the menu's tick can show
    // that the page was opened again.
    const std::int64_t before = window.menu.tick();
    QTest::mouseClick(window.rail.row(ShellSection::settings), Qt::LeftButton);
    EXPECT_EQ(window.menu.tick(), before + 1) << "the page already shown is opened again";
    // The label "Studio" belongs to the looks section, while ShellSection::studio is reached
    // through the record row.
    EXPECT_EQ(NavRailIcon::label(ShellSection::looks), "Studio");
    EXPECT_EQ(NavRailIcon::title(ShellSection::goLive), "Go live");
}

TEST(NavRailTests, UpAndDownWalkTheRowsAndSpaceOpensOne)
{
    Window window;
    window.menu.attach("A", window.studio);
    window.rail.resize(84, 800);
    testing::activate(window.rail);
    NavRailRow* looks = window.rail.row(ShellSection::looks);
    looks->setFocus(Qt::TabFocusReason);
    QTest::keyClick(looks, Qt::Key_Down);
    NavRailRow* library = window.rail.row(ShellSection::library);
    ASSERT_TRUE(library->hasFocus());
    EXPECT_TRUE(KitFocus::showsRing(*library));
    // The arrow key has only moved the focus; Space is what opens the focused row's page.
    QTest::keyClick(library, Qt::Key_Space);
    EXPECT_EQ(window.menu.windows().pages().page("A").section, ShellSection::library);
    QTest::keyClick(library, Qt::Key_Up);
    EXPECT_TRUE(looks->hasFocus());
}

} // namespace
} // namespace ostrel
