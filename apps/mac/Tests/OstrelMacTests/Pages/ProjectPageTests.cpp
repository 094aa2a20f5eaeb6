// The project page built offscreen over fakes with its source list in the test's home: seeding
// on first show, tiles, rows and track lines by class, the lock while a session records, a
// refused press, edits through the source controls, and a damaged list seeded afresh over the old file.
#include "Capture/ExtraSourceFeed.hpp"
#include "Capture/ProjectSourceList.hpp"
#include "Capture/SourceBoard.hpp"
#include "Kit/KitButton.hpp"
#include "Pages/Project/ProjectPage.hpp"
#include "Pages/Project/ProjectSourceViews.hpp"
#include "Pages/Record/RecordControl.hpp"
#include "QtTestApplication.hpp"
#include "Controllers/StudioMenu.hpp"
#include "StudioRig.hpp"
#include "Support/FileManager.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"
#include "ShellConcerns.hpp"

#include <QAction>
#include <QLabel>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

using testing::render;
namespace fs = std::filesystem;

// One window with two screens, a camera and a microphone on its board, attached and focused.
struct Project {
    // Comes first because the menu below is built from its services and the constructor fills its
    // fakes.
    testing::StudioRig rig;
    // Left empty here and assigned in the constructor, once the fakes have their screens and
    // devices.
    WindowStudio studio;
    StudioMenu menu {rig.services()};

    Project()
    {
        // The screen numbers 1 and 2 come back as the device texts "1" and "2" in the stored
        // picks. The second screen begins at x = 1920, where the first one ends.
        rig.content.setScreens({ShareableScreen {1, {0, 0, 1920, 1080}, "Left", "left"},
            ShareableScreen {2, {1920, 0, 1920, 1080}, "Right", "right"}});
        rig.devices.setDevices(CaptureMedia::video, {{"cam1", "Front camera"}});
        rig.devices.setDevices(CaptureMedia::audio, {{"mic1", "USB mic"}});
        rig.devices.setDefault(CaptureMedia::audio, "mic1");
        studio = rig.window();
        // Refreshed before the window is attached, so the board already knows the fake sources
        // when a page is built on it.
        studio.sources->refresh(home());
        menu.attach("A", studio);
        menu.focus("A");
    }
    // Hands the page the same fakes that the rig's windows use. The braces fill the fields by
    // position, so the order must follow that of ExtraFeedServices.
    ExtraFeedServices feeds()
    {
        return {rig.screenCapture, rig.content, rig.mainDisplay, rig.cameras, rig.microphones, rig.devices,
            rig.permissions, rig.main, rig.background};
    }
    // Static, so that a test can write a list into the home before any Project exists.
    static fs::path home() { return SourceBoard::defaultHome(); }
    static fs::path file() { return ProjectSourceList::file(home()); }
};

// The id is the list's own key, the one remove() takes, while the device is what is matched
// against the connected sources. The two are independent.
ProjectSourcePick pick(std::string id, ProjectSourceKind kind, std::string device, std::string label)
{
    return {std::move(id), kind, std::move(device), std::move(label)};
}

// Writes a list for the page to find, so it must run before the page is built. The list is marked
// as seeded, which makes the page take it as it stands, even when it is empty.
void store(const std::vector<ProjectSourcePick>& picks)
{
    const ProjectSourceList list {picks, true};
    // save() gives back something that tests true on failure, hence the ASSERT_FALSE.
    ASSERT_FALSE(list.save(Project::home(), FileManager::standard()));
}

// No list is stored beforehand, which is what makes the page seed one.
TEST(ProjectPageTests, AFirstShowSeedsTheListFromTheStudioAndWritesIt)
{
    Project project;
    ProjectPage page(project.studio, ShellConcerns::project(project.menu), "A", project.feeds());
    render(page, QSize(1400, 900));
    const auto stored = ProjectSourceList::load(Project::home(), FileManager::standard());
    ASSERT_TRUE(stored.seeded);
    // The file and the page's model must hold the same list, not merely one of the same length.
    EXPECT_EQ(stored, page.model().sourceList());
    ASSERT_FALSE(stored.picks.empty());
    EXPECT_FALSE(page.showsPlaceholder());
    EXPECT_EQ(page.sourceNoteText(), "");
    // Each pick appears exactly once, either as a video tile or as an audio row.
    EXPECT_EQ(page.tiles().size() + page.rows().size(), stored.picks.size());
    EXPECT_EQ(page.sessionTitle(), "New session");
    EXPECT_EQ(page.codecText(), "H.264");
}

TEST(ProjectPageTests, NumbersTilesAndRowsByClassAndLeavesMissingSourcesUncounted)
{
    // The microphone leads the list and the system audio ends it, with two displays between, to
    // show that numbers run per class and not by position. Device "9" matches no screen of the
    // rig.
    store({pick("m", ProjectSourceKind::microphone, "mic1", "USB mic"),
        pick("a", ProjectSourceKind::display, "1", "Left"), pick("b", ProjectSourceKind::display, "9", "Gone"),
        pick("s", ProjectSourceKind::systemAudio, "system", "System audio")});
    Project project;
    ProjectPage page(project.studio, ShellConcerns::project(project.menu), "A", project.feeds());
    testing::saveScreenshot(render(page, QSize(1400, 900)), "project-page");
    ASSERT_EQ(page.tiles().size(), 2u);
    ASSERT_EQ(page.rows().size(), 2u);
    // Asserted before the height is used as a divisor below. The ratio then gets some slack, since
    // tile sizes are whole pixels.
    ASSERT_GT(page.tiles()[0]->height(), 100) << "the grid gives its tiles their height";
    EXPECT_NEAR(double(page.tiles()[0]->width()) / page.tiles()[0]->height(), 16.0 / 9.0, 0.1);
    EXPECT_EQ(page.tiles()[0]->labelText(), "V1 Left");
    EXPECT_EQ(page.tiles()[1]->shown(), ProjectVideoTile::Show::notConnected);
    EXPECT_EQ(page.rows()[0]->accessibleName(), "Audio track 1, USB mic");
    // The missing display keeps its tile and its number V2 but is left out of this count: two
    // video picks, one of them connected, read as "1 video".
    EXPECT_EQ(page.tracksText(), QString::fromUtf8("1 video · 2 audio"));
    EXPECT_EQ(page.trackLines(), (std::vector<QString> {QString::fromUtf8("V1 Left · Screen"),
                                     QString::fromUtf8("V2 Gone · Not connected"), QString::fromUtf8("A1 USB mic · Microphone"),
                                     QString::fromUtf8("A2 System audio · System audio")}));
}

TEST(ProjectPageTests, AnEmptyListShowsThePlaceholderAndTheAddMenuOffersEverySource)
{
    store({});
    Project project;
    ProjectPage page(project.studio, ShellConcerns::project(project.menu), "A", project.feeds());
    render(page, QSize(1400, 900));
    EXPECT_TRUE(page.showsPlaceholder());
    EXPECT_EQ(page.tracksText(), QString::fromUtf8("0 video · 0 audio"));
    // The test deletes the menu although the page is passed in as its parent. Being declared after
    // the page, it goes first and leaves the parent's children, so it is not deleted twice.
    std::unique_ptr<QMenu> menu(page.buildAddMenu(&page));
    const QList<QAction*> actions = menu->actions();
    QStringList titles;
    for (QAction* action : actions)
        titles << action->text();
    // Headings and entries are both actions, and the empty texts are the separators between
    // groups. "System audio" appears twice, once as the heading and once as the source. A group
    // without sources still gets one line saying so.
    EXPECT_EQ(titles, (QStringList {"Camera", "Front camera", "", "Microphone", "USB mic", "", "Screen", "Left", "Right", "",
                          "Window", "No available window sources", "", "System audio", "System audio"}));
    // Opened, the menu begins with its first section's title, and every title is drawn.
    menu->popup(QPoint(0, 0));
    // The positions and visibility checked below are only meaningful once the menu is on screen
    // and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    // A menu can fold away a separator at its top, so a first heading made as one could vanish.
    EXPECT_FALSE(actions.front()->isSeparator());
    EXPECT_LT(menu->actionGeometry(actions.front()).top(), menu->actionGeometry(actions[1]).top());
    // Headings are the actions that carry a widget of their own; plain entries and separators are
    // passed over.
    for (QAction* action : actions) {
        const auto* heading = qobject_cast<QWidgetAction*>(action);
        if (!heading)
            continue;
        SCOPED_TRACE(action->text().toStdString());
        const auto* title = qobject_cast<QLabel*>(heading->defaultWidget());
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->isVisible());
        // Only the label is in capitals; the action keeps the normal spelling that the list of
        // titles above compares.
        EXPECT_EQ(title->text(), action->text().toUpper());
        EXPECT_GT(menu->actionGeometry(action).height(), title->fontMetrics().height());
    }
    (void)testing::saveScreenshot(menu->grab().toImage(), "project-add-source-menu");
    menu->close();
    // The menu is closed but not deleted, so its actions are still valid and can be triggered by
    // hand.
    const auto add = std::find_if(actions.begin(), actions.end(),
        [](QAction* action) { return action->text() == "Right" && !action->isSeparator(); });
    ASSERT_NE(add, actions.end());
    (*add)->trigger();
    const auto stored = ProjectSourceList::load(Project::home(), FileManager::standard());
    ASSERT_EQ(stored.picks.size(), 1u);
    // Screen 2 is stored by its number as text, not by its label "Right".
    EXPECT_EQ(stored.picks[0].deviceID, "2");
    EXPECT_EQ(page.tiles().size(), 1u);
    EXPECT_FALSE(page.showsPlaceholder());
}

TEST(ProjectPageTests, ARecordingSessionLocksTheSourcesAndIgnoresEdits)
{
    store({pick("a", ProjectSourceKind::display, "1", "Left")});
    Project project;
    ProjectPage page(project.studio, ShellConcerns::project(project.menu), "A", project.feeds());
    render(page, QSize(1400, 900));
    ASSERT_EQ(page.tiles().size(), 1u);
    EXPECT_FALSE(page.showsLockCaption());

    // Sets the phase directly, without a real recording. The page is checked straight afterwards
    // with no events run in between, so it has to follow the change at once.
    project.menu.captures().setCapture(CapturePhases::Recording {CaptureKind::project, Project::home() / "session.mp4"});
    EXPECT_TRUE(page.showsLockCaption());
    EXPECT_FALSE(page.addButton()->isEnabled());
    EXPECT_EQ(page.addButton()->toolTip(), "Stop the session to change sources.");
    EXPECT_FALSE(page.tiles()[0]->controls()->isEnabled());
    EXPECT_EQ(page.tiles()[0]->controls()->toolTip(), "Stop the session to change sources.");
    EXPECT_EQ(page.sessionTitle(), "Recording session");
    EXPECT_TRUE(page.recordControl()->action().recording);
    // Calls the model directly, past the disabled controls, to show that the model itself refuses
    // the edit. The file is compared byte for byte, so even a rewrite with other content would be
    // noticed.
    const std::string before = testing::readText(Project::file());
    page.model().remove("a");
    EXPECT_EQ(testing::readText(Project::file()), before);
    EXPECT_EQ(page.model().sourceList().picks.size(), 1u);

    project.menu.captures().setCapture(CapturePhases::Idle {});
    EXPECT_FALSE(page.showsLockCaption());
    EXPECT_TRUE(page.addButton()->isEnabled());
}

TEST(ProjectPageTests, RecordDuringAQuickCaptureIsRefusedInTheInspector)
{
    store({});
    Project project;
    ProjectPage page(project.studio, ShellConcerns::project(project.menu), "A", project.feeds());
    render(page, QSize(1400, 900));
    // The phase is the same as in a recording session and only the kind differs, so the lock
    // depends on the kind.
    project.menu.captures().setCapture(CapturePhases::Recording {CaptureKind::quick, Project::home() / "take.mp4"});
    EXPECT_FALSE(page.showsLockCaption()) << "a quick capture leaves the list free";
    page.recordControl()->action().press();
    EXPECT_EQ(project.menu.captures().captureNote(), "Stop Quick capture before recording a project.");
    // The refused press must leave the running quick capture as it was.
    EXPECT_TRUE(std::holds_alternative<CapturePhases::Recording>(project.menu.captures().capture()));
}

TEST(ProjectPageTests, TheRemoveButtonRewritesTheListAndDropsTheTile)
{
    store({pick("a", ProjectSourceKind::display, "1", "Left"), pick("b", ProjectSourceKind::display, "2", "Right")});
    Project project;
    ProjectPage page(project.studio, ShellConcerns::project(project.menu), "A", project.feeds());
    render(page, QSize(1400, 900));
    ASSERT_EQ(page.tiles().size(), 2u);
    QTest::mouseClick(page.tiles()[0]->controls()->removeButton(), Qt::LeftButton);
    // Nothing else runs the event loop here, so each check of the condition first processes
    // events, for up to five seconds. It is an assertion because the tile is indexed next.
    ASSERT_TRUE(testing::until(
        [&] {
            QApplication::processEvents();
            return page.tiles().size() == 1;
        },
        std::chrono::seconds(5)));
    // Numbers follow the current list: with "Left" gone, "Right" moves from V2 to V1.
    EXPECT_EQ(page.tiles()[0]->labelText(), "V1 Right");
    EXPECT_EQ(ProjectSourceList::load(Project::home(), FileManager::standard()).picks.size(), 1u);

    // The menu offers both connected screens, Left and then Right, including the one just removed
    // from the list. The remaining pick is on device "2", so the second entry is checked.
    std::unique_ptr<QMenu> change(page.tiles()[0]->controls()->buildMenu(&page));
    ASSERT_EQ(change->actions().size(), 2);
    EXPECT_FALSE(change->actions()[0]->isChecked());
    EXPECT_TRUE(change->actions()[1]->isChecked()) << "the current device";
}

TEST(ProjectPageTests, ADamagedListIsSeededAfreshAndTheNextEditsAreSavedOverIt)
{
    // This is well-formed JSON, so the damage lies in the fields and not in the syntax.
    const std::string damaged = "{\"picks\": [{\"id\": \"\"}], \"seeded\": 1}";
    // Written as raw text because save() would only produce a valid list, and before the page is
    // built so that its first show meets it.
    testing::writeText(Project::file(), damaged);
    Project project;
    ProjectPage page(project.studio, ShellConcerns::project(project.menu), "A", project.feeds());
    render(page, QSize(1400, 900));
    EXPECT_EQ(page.sourceNoteText(), "");
    // read() also reports whether the file was damaged, which the list returned by load() does not
    // show.
    const auto stored = ProjectSourceList::read(Project::home(), FileManager::standard());
    EXPECT_FALSE(stored.damaged) << "the seeded list was saved over the damaged file";
    EXPECT_TRUE(stored.list.seeded);
    EXPECT_EQ(testing::readText(ProjectSourceList::damagedCopy(Project::home())), damaged) << "its bytes are kept";

    page.model().add(ProjectSourceKind::camera, "cam1", "Front camera");
    // Runs a refresh by hand, so the note is checked after a full pass and not only right after
    // the edit.
    page.model().refreshPass();
    EXPECT_EQ(page.sourceNoteText(), "");
    const auto picks = ProjectSourceList::load(Project::home(), FileManager::standard()).picks;
    // Looks for the camera anywhere in the list, because the seeded picks are in it too and its
    // position is not the point.
    EXPECT_TRUE(std::any_of(picks.begin(), picks.end(), [](const ProjectSourcePick& pick) { return pick.deviceID == "cam1"; }));
}

} // namespace
} // namespace ostrel
