// The looks page built offscreen over fakes, with its catalog in the test's home: the list, the
// add limit, the inline rename, a refused load and the switch back to the record page.
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Pages/Looks/LooksPage.hpp"
#include "Pages/Looks/StudioFoldGroup.hpp"
#include "Platform/UserDefaults/FakeUserDefaults.hpp"
#include "Studio/StudioFoldDesk.hpp"
#include "QtTestApplication.hpp"
#include "Controllers/StudioMenu.hpp"
#include "StudioRig.hpp"
#include "TestHome.hpp"
#include "ShellConcerns.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::render;

// The page tests build two windows from one rig, attach them to one menu as "B" and "A" with A
// focused, and put a LooksPage over A. They render the page before using it, drive it with mouse
// and key events, and read the outcome from the page or from the menu behind it. The fold test
// stands apart: two groups share one desk, and the desk's change callback refreshes both.
struct Looks {
    // The order of the members matters: the windows and the menu are built from the rig, so it
    // must come first, and it is then destroyed last.
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    WindowStudio other = rig.window();
    StudioMenu menu {rig.services()};

    Looks()
    {
        // The second window is attached so that a test can tell whether an action on A reaches
        // another window.
        menu.attach("B", other);
        menu.attach("A", studio);
        menu.focus("A");
    }
    // Finds a button by its object name. A name that matches no KitButton gives null, which
    // click() turns into a test failure.
    KitButton* button(QWidget& page, const char* name) { return page.findChild<KitButton*>(name); }
};

// Returns void because ASSERT_NE leaves by a plain return. That return ends only this helper, so
// the calling test goes on after a null widget.
void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

TEST(LooksPageTests, AnEmptyCatalogOffersToSaveTheSetupInUse)
{
    Looks looks;
    LooksPage page(looks.studio, ShellConcerns::looks(looks.menu), "A");
    render(page, QSize(1400, 800));
    EXPECT_EQ(page.emptyText(), "No looks yet. Plus saves the layout, camera, and microphone in use now.");
    EXPECT_EQ(page.titleText(), "Current setup");
    EXPECT_TRUE(page.addButton()->isEnabled());
    // isVisible() needs the whole parent chain to be shown, so this check depends on the render
    // above.
    EXPECT_TRUE(page.saveAsLook()->isVisible());
    EXPECT_FALSE(looks.button(page, "updatePreset")->isVisible());
}

TEST(LooksPageTests, AddingStopsAtFiveLooks)
{
    Looks looks;
    LooksPage page(looks.studio, ShellConcerns::looks(looks.menu), "A");
    render(page, QSize(1400, 800));
    // Stops one short of the limit, so that the checks cover both sides: still open at four looks,
    // closed at five.
    for (int look = 1; look <= 4; ++look)
        click(page.addButton());
    // If a save is refused, the menu's own message is printed with the failure.
    ASSERT_EQ(page.list().presets.size(), 4u) << looks.menu.presets().presetMessage();
    EXPECT_TRUE(page.addButton()->isEnabled());
    EXPECT_EQ(page.titleText(), "Preset 4") << "a new look becomes the active one";
    EXPECT_EQ(page.messageText(), "Saved Preset 4");
    const auto* message = page.findChild<QLabel*>("presetMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->palette().color(QPalette::WindowText), ZephylTheme::muted()) << "what was done, calmly";
    click(page.addButton());
    ASSERT_EQ(page.list().presets.size(), 5u);
    // Both ways to add a look close together at the limit, the plus button and the save button.
    EXPECT_FALSE(page.addButton()->isEnabled());
    EXPECT_FALSE(page.saveAsLook()->isEnabled());
    EXPECT_EQ(page.rows().size(), 5u);
}

// Types the same name twice and varies only the last key, so the different outcomes come from
// Escape and Return alone.
TEST(LooksPageTests, ReturnRenamesTheActiveLookAndEscapeDoesNot)
{
    Looks looks;
    LooksPage page(looks.studio, ShellConcerns::looks(looks.menu), "A");
    render(page, QSize(1400, 800));
    click(page.addButton());
    ASSERT_EQ(page.titleText(), "Preset 1");

    click(looks.button(page, "renamePreset"));
    ASSERT_TRUE(page.rename().open);
    EXPECT_EQ(page.renameField()->text(), "Preset 1");
    // Without the selection, the typed text would be added to "Preset 1" instead of replacing it.
    page.renameField()->selectAll();
    QTest::keyClicks(page.renameField(), "Interview");
    QTest::keyClick(page.renameField(), Qt::Key_Escape);
    EXPECT_FALSE(page.rename().open);
    EXPECT_EQ(page.titleText(), "Preset 1") << "Escape saves nothing";

    click(looks.button(page, "renamePreset"));
    page.renameField()->selectAll();
    QTest::keyClicks(page.renameField(), "Interview");
    QTest::keyClick(page.renameField(), Qt::Key_Return);
    EXPECT_FALSE(page.rename().open);
    // Only one look was added, so the front entry is the one renamed. The stored name and the
    // shown title are checked separately.
    EXPECT_EQ(page.list().presets.front().name, "Interview");
    EXPECT_EQ(page.titleText(), "Interview");
    EXPECT_EQ(page.messageText(), "Renamed Interview");
}

TEST(LooksPageTests, RevertWhileRecordingIsRefusedInTheMessageLine)
{
    Looks looks;
    LooksPage page(looks.studio, ShellConcerns::looks(looks.menu), "A");
    render(page, QSize(1400, 800));
    click(page.addButton());
    // Claims a recording directly on window A's compositor. It must succeed, or the revert below
    // would have nothing to be refused for.
    ASSERT_TRUE(looks.studio.preview->compositor().claimEmptyRecording(testing::TestHome::path() / "take.mp4",
        RecordCodec::h264));
    click(looks.button(page, "revertPreset"));
    EXPECT_EQ(page.messageText(), "Stop the recording before loading a preset.");
    EXPECT_EQ(page.findChild<QLabel*>("presetMessage")->palette().color(QPalette::WindowText), ZephylTheme::amber())
        << "a refusal in the warning colour";
}

TEST(LooksPageTests, RecordWithThisLookSwitchesOnlyThisWindow)
{
    Looks looks;
    // Both windows start on the looks section, so A's change is visible and B's unchanged section
    // means something.
    looks.menu.open(ShellSection::looks, "A");
    looks.menu.open(ShellSection::looks, "B");
    LooksPage page(looks.studio, ShellConcerns::looks(looks.menu), "A");
    render(page, QSize(1400, 800));
    click(looks.button(page, "recordWithLook"));
    EXPECT_EQ(looks.menu.windows().pages().page("A").section, ShellSection::studio);
    EXPECT_EQ(looks.menu.windows().pages().page("B").section, ShellSection::looks);
}

// Two groups of one fold (the same section on two pages) open and close together, and the state
// outlives the widgets through the user defaults.
TEST(StudioFoldGroupTests, TheHeaderOpensAndClosesEveryGroupOfItsFoldAndTheStateIsKept)
{
    FakeUserDefaults defaults;
    StudioFoldDesk desk(defaults);
    // Set before the groups exist, so that they start open.
    desk.set(StudioFold::bubble, true);
    StudioFoldGroup one(StudioFold::bubble, desk, "Bubble", new QWidget);
    StudioFoldGroup two(StudioFold::bubble, desk, "", new QWidget);
    // Set after both groups are built, because the callback holds them by reference and refreshes
    // both for a change made through either.
    desk.setOnChange([&] {
        one.refresh();
        two.refresh();
    });
    one.setSummary("Circle · 22%");
    one.show();
    EXPECT_TRUE(one.isOpen());
    EXPECT_EQ(one.summaryShown(), "") << "an open group shows its content, not its summary";

    QTest::mouseClick(one.header(), Qt::LeftButton);
    EXPECT_FALSE(one.isOpen());
    EXPECT_FALSE(two.isOpen()) << "the same fold on another page closed with it";
    EXPECT_EQ(one.summaryShown(), "Circle · 22%");
    EXPECT_EQ(one.header()->accessibleDescription(), "Closed");
    EXPECT_EQ(two.header()->accessibleName(), QString::fromUtf8(StudioFolds::title(StudioFold::bubble).data()))
        << "no title given: the fold's own";

    // A second desk over the same defaults has only the stored value to go by, as it would after a
    // restart.
    StudioFoldDesk later(defaults);
    EXPECT_FALSE(later.isOpen(StudioFold::bubble)) << "kept for the next start";
    // The link works in both directions: the group that was never shown opens the first one.
    QTest::mouseClick(two.header(), Qt::LeftButton);
    EXPECT_TRUE(one.isOpen());
    EXPECT_EQ(one.header()->accessibleDescription(), "Open");
}

} // namespace
} // namespace ostrel
