// The library page built offscreen over the studio rig and a catalog in the test's home: counts,
// filters, picking and the bulk actions, naming, filing across two windows, the trash, the
// storage line and a recovery request.
#include "Editor/ClickZoomDraft.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/AmberNotice.hpp"
#include "Kit/ElidedLine.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/LazyItems.hpp"
#include "Kit/TakeThumbs.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryFolders.hpp"
#include "Library/LibraryTags.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryTrash.hpp"
#include "Pages/Library/CollectionRow.hpp"
#include "Pages/Library/LibraryBrowse.hpp"
#include "Kit/PlaybackView.hpp"
#include "Kit/TakeScrubBar.hpp"
#include "Pages/Library/LibraryBulkBar.hpp"
#include "Pages/Library/LibraryPage.hpp"
#include "Pages/Library/LibraryPageModel.hpp"
#include "Pages/Library/LibrarySidebar.hpp"
#include "Pages/Library/LibraryTrashView.hpp"
#include "Pages/Library/TakeCard.hpp"
#include "Kit/Paper.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Pages/Library/TakeGrid.hpp"
#include "Pages/Library/LibraryPlayerPane.hpp"
#include "Pages/Library/LibraryTrackRow.hpp"
#include "Pages/InspectorSection.hpp"
#include "Pages/PageText.hpp"
#include "Platform/Clipboard/FakeClipboard.hpp"
#include "Platform/Media/FakePlayer.hpp"
#include "Platform/Workspace/FakeWorkspace.hpp"
#include "QtTestApplication.hpp"
#include "QtWait.hpp"
#include "Share/FakeShareService.hpp"
#include "Share/UploadQueue.hpp"
#include "Share/UploadService.hpp"
#include "Wait.hpp"
#include "Controllers/StudioMenu.hpp"
#include "StudioRig.hpp"
#include "TakeFixtures.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"
#include "Support/Log.hpp"
#include "Support/StoredFile.hpp"
#include "TestHome.hpp"
#include "Takes/TakePaths.hpp"
#include "Takes/TimelineDocument.hpp"
#include "Support/FakeMainTimer.hpp"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::render;

// Read once when the program starts and used as both "now" and the base of the fake take dates.
// Ages such as "one hour ago" stay exact however long a test runs, which a fresh clock reading for
// each lookup would not give.
const TakeDate today = std::chrono::system_clock::now();

// Two live takes and a trashed one in the data folder; the trash holds the third.
struct Shelf {
    // `paths` is built from `home`, so the two must stay declared in this order: members are
    // initialised in declaration order, whatever order an initialiser list gives.
    fs::path home = testing::TestHome::path();
    LegacyPaths paths {home};
    // Paths as the library reports them after loading, not as the constructor wrote them. Index 0
    // and 1 are live. Index 2 stays in the list although it has been trashed, so a test can still
    // name it.
    std::vector<std::string> takes;

    // The order matters: the movies must exist before the load, and the load supplies the path
    // that is trashed. Demos is added before Drafts, and the tests that file a take use
    // `folders.front()` and expect the message to name Demos.
    Shelf()
    {
        for (const char* name : {"take-20261216-2200.mp4", "take-20261216-2210.mp4", "take-20261216-2220.mp4"}) {
            const fs::path movie = paths.dotOstrel() / "loose-takes" / name;
            testing::writeText(movie, "movie");
        }
        // Loaded with the standard file manager, so the shelf is really on disk. Tests that give
        // the model a failing file manager still start from a whole catalog.
        LibraryView view = LibraryDesk::load(paths, FileManager::standard());
        for (const LibraryTake& take : view.takes)
            takes.push_back(take.path);
        (void)LibraryDesk::trashTake(paths, takes.back(), FileManager::standard());
        (void)LibraryDesk::addFolder(paths, "Demos", "", FileManager::standard());
        (void)LibraryDesk::addFolder(paths, "Drafts", "", FileManager::standard());
    }
};

// One app window's worth of state without the widgets. The model is handed references or pointers
// to the player, clipboard, workspace and uploads, so those are declared above it: they are built
// before it and destroyed after it. Moving `model` up would leave it holding objects that do not
// exist yet.
struct Window {
    FakePlayer player;
    FakeClipboard clipboard;
    FakeWorkspace workspace;
    // Cancel and revoke reach a stand-in service; nothing here starts its pump.
    std::shared_ptr<UploadService> uploads = UploadService::make(std::make_shared<FakeShareService>(), {});
    LibraryPageModel model;

    // `rigRunners`: the refresh's background pass and its report back run on the rig's fakes.
    Window(StudioMenu& menu, testing::StudioRig& rig, const std::string& id, bool rigRunners = false,
        TakeThumbs* thumbs = nullptr)
        : model({menu.captures(), menu.recovery(), menu.pages(), menu.catalog()}, id, true,
            LibraryPageModel::Services {*rig.notifications, player, FileManager::standard(), testing::TestHome::path(),
                "/home/al",
                [](const std::string& path) -> std::optional<TakeDate> {
                    // A missing file has no date, so a path left behind by a move stops having
                    // one.
                    if (!fs::exists(path))
                        return std::nullopt;
                    // The date comes from the length of the path, so it needs no file times and
                    // repeats on every call. A path of 80 characters gives 80 % 7 = 3, three
                    // minutes before `today`. Every take is therefore at most six minutes old and
                    // counts as recent, and a take whose path changes length may change its place
                    // in the order.
                    return today - std::chrono::minutes(path.size() % 7);
                },
                [] { return today; },
                [](const fs::path&) {
                    // The first number is the free space: 123,456,789,012 bytes is what the
                    // sidebar test expects to read as "123 GB free", in decimal gigabytes.
                    return std::optional(std::pair<std::uintmax_t, std::uintmax_t>(123'456'789'012, 500'000'000'000));
                },
                thumbs, &clipboard, &workspace, {}, rigRunners ? &rig.background : nullptr,
                rigRunners ? &rig.main : nullptr, uploads.get()})
        , fakes(rigRunners ? &rig : nullptr)
    {
    }

    // The page's pass runs off the main thread: these wait until its results are shown.
    void appear()
    {
        model.appear();
        settle();
    }
    void reload()
    {
        model.reload();
        settle();
    }
    void settle()
    {
        // With the rig's runners the pass sits in a queue until the rig is settled, so a test
        // decides when it lands. Without them the pass runs on a real background thread and can
        // only be waited for. A timeout is an EXPECT, so it is recorded and the test carries on
        // with whatever the model shows.
        if (fakes) {
            fakes->settle();
            return;
        }
        EXPECT_TRUE(testing::untilHandled([this] { return !model.refreshing(); }, std::chrono::seconds(10)));
    }
    // A rename, a filing or a trash is written beside the main thread: this waits until it landed.
    void written()
    {
        // The same two ways as in settle(), but waiting on `writing()` instead of `refreshing()`.
        // The page shows an edit before it is stored, so a test that looks at files or at the
        // catalog has to call this first.
        if (fakes) {
            fakes->settle();
            return;
        }
        EXPECT_TRUE(testing::untilHandled([this] { return !model.writing(); }, std::chrono::seconds(10)));
    }

    // Null when the window uses real threads. settle() and written() choose their way of waiting
    // by it, so it has to agree with the runners given to the model, and both are taken from the
    // same `rigRunners` flag.
    testing::StudioRig* fakes; // the runners the pass uses, when the rig's
};

// Members build on those above them: the windows come from the rig and the menu from its services.
// The shelf's files are written in its own constructor, before any test body makes a model, so the
// first read of each model finds them.
struct Studio {
    testing::StudioRig rig;
    WindowStudio studioA = rig.window();
    WindowStudio studioB = rig.window();
    StudioMenu menu {rig.services()};
    Shelf shelf;

    Studio()
    {
        // Both windows are attached before one is focused, and A is the window left in focus.
        // Tests about focus or about requests meant for one window rely on the ids "A" and "B"
        // given here.
        menu.attach("B", studioB);
        menu.attach("A", studioA);
        menu.focus("A");
    }
};

void click(QWidget* widget)
{
    // A fatal assertion in a helper returns from the helper alone. A null widget is reported as a
    // failure and not clicked, but the calling test goes on to its next line.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Keyed by the label the user sees, so two rows with the same label would leave one entry. Callers
// use `at()`, which throws for a label that is absent, so a row that has vanished fails the test
// and is not mistaken for an empty count.
std::map<QString, QString> rowCounts(LibrarySidebar& sidebar)
{
    std::map<QString, QString> counts;
    for (CollectionRow* row : sidebar.findChildren<CollectionRow*>())
        counts[row->text()] = row->countText();
    return counts;
}

std::vector<std::string> livePaths(const LibraryPageModel& model)
{
    // The paths are copied out as strings, so the result can be compared with later states after
    // the model has replaced the view that these takes belong to.
    std::vector<std::string> paths;
    for (const LibraryTake* take : model.shown()->takes)
        paths.push_back(take->path);
    return paths;
}

// The browse column's order and the sidebar's counts are kept while the view, the collection, the
// filters and the dates stay, and worked out anew when one of them moves; an order held across a
// catalog edit keeps the takes it was made from.
TEST(LibraryPageTests, TheOrderAndCountsAreKeptUntilWhatTheyDependOnChanges)
{
    Studio studio;
    FakePlayer player;
    const std::vector<std::string>& takes = studio.shelf.takes; // the third is in the trash
    // Take 0 is one hour old and take 1 two hours, so newest first gives 0, 1. The trashed take
    // has no entry, and the lookup below answers nothing for it.
    std::map<std::string, TakeDate> dates {{takes[0], today - 1h}, {takes[1], today - 2h}};
    // The model asks for this number to learn whether dates have moved. A test that edits `dates`
    // must raise it as well, because the kept order and counts are tied to the number and not to
    // the contents of the map.
    std::uint64_t version = 0;
    LibraryPageModel::Services services {*studio.rig.notifications, player, FileManager::standard(),
        testing::TestHome::path(), "/home/al",
        [&dates](const std::string& path) -> std::optional<TakeDate> {
            const auto found = dates.find(path);
            return found == dates.end() ? std::nullopt : std::optional(found->second);
        },
        [] { return today; }, {}};
    services.datesVersion = [&version] { return version; };
    LibraryPageModel model({studio.menu.captures(), studio.menu.recovery(), studio.menu.pages(), studio.menu.catalog()},
        "A", true, std::move(services));
    const auto paths = [](const ShownTakes& shown) {
        std::vector<std::string> paths;
        for (const LibraryTake* take : shown.takes)
            paths.push_back(take->path);
        return paths;
    };
    // No runners are set in these services, so the first read happens on a real background thread.
    // Everything below needs a loaded library, hence the fatal assertion.
    ASSERT_TRUE(testing::untilHandled([&model] { return model.loaded(); }, std::chrono::seconds(10)));

    const auto first = model.shown();
    EXPECT_EQ(paths(*first), (std::vector {takes[0], takes[1]}));
    // This compares the shared pointers, not the lists. `first` is still held, so its address
    // cannot be given to a new object, and equal pointers mean that the very same order was handed
    // back.
    EXPECT_EQ(model.shown(), first) << "nothing changed: the same order, not worked out again";
    EXPECT_EQ(model.counts().recent, 2);

    // Take 1 moves from two hours old to now, ahead of take 0 at one hour. The date is changed
    // before the version is raised, and the next `shown()` must notice it without a reload.
    dates[takes[1]] = today;
    ++version;
    const auto redated = model.shown();
    EXPECT_EQ(paths(*redated), (std::vector {takes[1], takes[0]})) << "a date that moved reorders";
    model.setNewestFirst(false);
    EXPECT_EQ(paths(*model.shown()), (std::vector {takes[0], takes[1]}));
    model.setNewestFirst(true);

    // The renamed take is the front of the held order, which is take 1. The test then reads the
    // title through both the new view and the old one: the edit has to build new takes, not write
    // into those that `redated` points at.
    model.nameTake(redated->front(), /*renaming=*/true);
    model.setNameDraft("Demo");
    model.renameNamedTake();
    ASSERT_EQ(model.message(), "Name saved. The file stays where it is.");
    EXPECT_EQ(model.shown()->front().title, "Demo") << "the edited view's takes";
    EXPECT_EQ(redated->front().title, "") << "the held order still shows the view it was made from";

    // Eight days puts take 0 outside the recent window while take 1, dated now, stays inside. The
    // recent count therefore drops from 2 to 1, and the Recent collection chosen below holds take
    // 1 alone.
    dates[takes[0]] = today - std::chrono::hours(24 * 8);
    ++version;
    EXPECT_EQ(model.counts().recent, 1) << "the counts follow the dates too";
    model.choose(LibraryCollection::recent());
    EXPECT_EQ(paths(*model.shown()), (std::vector {takes[1]}));
}

// The takes of a view by path, for a comparison that leaves out where the catalog keeps its rows.
std::vector<LibraryTake> byPath(std::vector<LibraryTake> takes)
{
    // The argument is taken by value, so the sort works on a copy and leaves the model's or the
    // disk's own list in its order.
    std::sort(takes.begin(), takes.end(), [](const LibraryTake& a, const LibraryTake& b) { return a.path < b.path; });
    return takes;
}

// A rename, a filing and a trash show the takes, their order and their counts just as the library
// read afresh from disk gives them, and read the dates of the takes they touched, not of every take.
TEST(LibraryPageTests, ARenameAFilingAndATrashShowTheListAsReadAfreshFromTheDatesOfTheTakesTouched)
{
    // Thirty more files join the shelf's two live takes. With 32 takes on the page, an edit that
    // read every date again would stand out clearly from one that read a handful.
    Studio studio;
    for (int index = 0; index < 30; ++index)
        testing::writeText(studio.shelf.paths.dotOstrel() / "loose-takes" / fmt::format("take-20261217-{:04d}.mp4", 1000 + index),
            "movie");
    int lookups = 0;
    // By the file's name, wherever a filing put it: five dates, shared by many takes.
    const TakeDates dates = [&lookups](const std::string& path) -> std::optional<TakeDate> {
        ++lookups;
        // The last character of the name picks one of five dates. For "take-20261217-1007" it is
        // '7', code 55, and 55 % 5 = 0, so the date is `today`; for a name ending in '3', 51 % 5 =
        // 1 gives one minute earlier. Many takes share a date, so the check also covers how ties
        // are ordered.
        return today - std::chrono::minutes(fs::path(path).stem().string().back() % 5);
    };
    FakePlayer player;
    LibraryPageModel::Services services {*studio.rig.notifications, player, FileManager::standard(),
        testing::TestHome::path(), "/home/al", dates, [] { return today; }, {}};
    // A version that stays the same tells the model that no dates have moved. Any lookup counted
    // later is then due to the edit or to a change of collection, not to dates thought to be
    // stale.
    services.datesVersion = [] { return std::uint64_t {7}; };
    LibraryPageModel model({studio.menu.captures(), studio.menu.recovery(), studio.menu.pages(), studio.menu.catalog()},
        "A", true, std::move(services));
    ASSERT_TRUE(testing::untilHandled([&model] { return model.loaded(); }, std::chrono::seconds(10)));
    // Asking for the order here, and for the counts just after, fills what the model keeps.
    // Without that, the first edit would be charged for the dates of the first full listing.
    ASSERT_EQ(model.shown()->size(), 32U);
    (void)model.counts();
    // Compares the model with a second reading straight from disk, for the whole list and then for
    // three collections. The expected order is worked out by the library's own functions with the
    // model's filters, so the check does not depend on a hand-written list.
    const auto expectAsReadAfresh = [&](const std::string& label) {
        SCOPED_TRACE(label);
        const LibraryView disk = LibraryDesk::load(studio.shelf.paths, FileManager::standard());
        EXPECT_EQ(byPath(model.library().takes), byPath(disk.takes));
        const auto cutoff = LibraryCollections::recentCutoff(today);
        for (const LibraryCollection& collection : {LibraryCollection::all(), LibraryCollection::unfiled(),
                 LibraryCollection::folder(disk.folders.front().id)}) {
            // Choosing a collection looks up dates of its own. That is why the counter is set back
            // to zero before each edit, and why the lambda ends by returning to All takes with its
            // order and counts worked out again.
            model.choose(collection);
            EXPECT_EQ(livePaths(model), [&] {
                std::vector<std::string> paths;
                for (const LibraryTake* take : LibraryCollections::shownTakes(disk, collection, model.filters(), dates, cutoff))
                    paths.push_back(take->path);
                return paths;
            }());
            EXPECT_EQ(model.counts().of(collection),
                LibraryCollections::counts(disk, dates, cutoff).of(collection));
        }
        model.choose(LibraryCollection::all());
        (void)model.shown();
        (void)model.counts();
    };

    lookups = 0;
    model.nameTake(*model.shown()->takes[5], /*renaming=*/true);
    model.setNameDraft("Demo");
    model.renameNamedTake();
    ASSERT_EQ(model.message(), "Name saved. The file stays where it is.");
    // The check that follows reads the catalog from disk, so the write must have landed. The
    // message above was already there before it had.
    ASSERT_TRUE(testing::untilHandled([&model] { return !model.writing(); }, std::chrono::seconds(10)));
    (void)model.shown();
    (void)model.counts();
    // Reading the date of each of the 32 takes even once would pass this limit of 12, so a rename
    // that rebuilds the whole order fails here.
    EXPECT_LE(lookups, 12) << "a rename";
    expectAsReadAfresh("a rename");

    lookups = 0;
    for (const std::size_t index : {std::size_t {3}, std::size_t {20}})
        model.togglePick(model.shown()->takes[index]->path);
    model.moveSelected(model.library().folders.front().id);
    ASSERT_EQ(model.message(), "Filed in Demos. The movie moved on disk.");
    ASSERT_TRUE(testing::untilHandled([&model] { return !model.writing(); }, std::chrono::seconds(10)));
    (void)model.shown();
    (void)model.counts();
    // A filing is shown twice, so it is allowed more. Reading all 32 dates for both showings would
    // be 64, still above the limit of 48.
    EXPECT_LE(lookups, 48) << "a filing, shown in its folder at once and again where its files went";
    expectAsReadAfresh("a filing");

    // Picks outlive a filing, following the takes to their new paths. Without this line the trash
    // below would take the two filed takes as well as the two picked next.
    model.clearPicks();
    lookups = 0;
    for (const std::size_t index : {std::size_t {0}, std::size_t {17}})
        model.togglePick(model.shown()->takes[index]->path);
    model.trashSelectedTakes();
    ASSERT_EQ(model.message(), "Trashed the picked takes. The movies stay on disk.");
    ASSERT_TRUE(testing::untilHandled([&model] { return !model.writing(); }, std::chrono::seconds(10)));
    (void)model.shown();
    (void)model.counts();
    EXPECT_LE(lookups, 12) << "a trash";
    expectAsReadAfresh("a trash");
}

// The model is made without reading the library: the page is drawn at once, neither empty nor
// counted, and filled with its cards and counts when the first read lands.
TEST(LibraryPageTests, ThePageIsDrawnAtOnceAndFilledWhenTheFirstReadLands)
{
    // The rig's runners hold the first read in a queue, so the page can be drawn and examined in
    // the state before it. With real threads the read might already have landed by the first
    // render.
    Studio studio;
    Window a(studio.menu, studio.rig, "A", /*rigRunners=*/true);
    LibraryPage page(a.model);
    render(page, QSize(1400, 900));
    EXPECT_FALSE(a.model.loaded());
    EXPECT_FALSE(page.browse()->emptyState()->isVisible()) << "a library not read yet is not an empty one";
    // The text is blank, not "0": a count that is not known yet has to look different from a count
    // of nothing.
    EXPECT_EQ(rowCounts(*page.sidebar()).at("All takes"), "");
    EXPECT_EQ(rowCounts(*page.sidebar()).at("Trash"), "");
    EXPECT_TRUE(page.browse()->grid()->cards().empty());
    testing::saveScreenshot(render(page, QSize(1400, 900)), "library-first-read");

    // settle() brings the results into the model, and the events are then processed so that the
    // widgets have a chance to act on them before the counts and cards are read.
    a.settle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(a.model.loaded());
    EXPECT_EQ(rowCounts(*page.sidebar()).at("All takes"), "2");
    EXPECT_EQ(rowCounts(*page.sidebar()).at("Trash"), "1");
    EXPECT_TRUE(page.browse()->subtitle()->text().startsWith("2 takes · "));
    EXPECT_EQ(page.browse()->grid()->cards().size(), 2U);
}

TEST(LibraryPageTests, SidebarCountsLiveTakesTrashItemsAndTheFreeSpace)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    LibraryPage page(a.model);
    // Rendering makes the page appear, which starts a pass of its own. The window's `appear()` is
    // not needed in tests that build a page, but the wait for that pass is.
    render(page, QSize(1400, 900));
    a.settle(); // the pass the page's appearance started
    QCoreApplication::processEvents();
    const auto counts = rowCounts(*page.sidebar());
    EXPECT_EQ(counts.at("All takes"), "2");
    EXPECT_EQ(counts.at("Unfiled"), "2");
    EXPECT_EQ(counts.at("Recent"), "2");
    EXPECT_EQ(counts.at("Trash"), "1");
    EXPECT_EQ(page.sidebar()->storageLine()->text(), "123 GB free");
    // Folder colours are taken in turn. Indexes count from 0, so index 6 is the seventh folder,
    // and it has the same colour as index 0.
    EXPECT_EQ(LibrarySidebar::folderColor(6), LibrarySidebar::folderColor(0)) << "a seventh folder takes the first swatch";
    EXPECT_EQ(page.browse()->title()->text(), "All takes");
    EXPECT_TRUE(page.browse()->subtitle()->text().startsWith("2 takes · "));
    ASSERT_EQ(page.browse()->grid()->cards().size(), 2U);
    testing::saveScreenshot(render(page, QSize(1400, 900)), "library-grid");
}

// Folders added one by one on a page already shown, in the smallest window: the folder list grows
// to show every row while the sidebar has room below it, and scrolls only when it has not.
TEST(LibraryPageTests, TheFolderListShowsEveryFolderAddedWhileTheSidebarHasRoom)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    LibraryPage page(a.model);
    // 960 - 84 leaves 876 points of width beside the rail. The size is set before the page is
    // shown, so the folders are added to a sidebar that already has its final height.
    page.setGeometry(0, 0, 960 - 84, 661);
    page.show();
    a.settle();
    QCoreApplication::processEvents();
    LibrarySidebar& sidebar = *page.sidebar();
    for (const char* name : {"Interviews", "Launch", "B-roll"}) {
        // Each round goes through the controls a user would use: the button opens the field, the
        // name is typed and Return adds the folder. The round ends by waiting, so that the next
        // click meets a sidebar that already has the new row.
        click(sidebar.addFolderButton());
        ASSERT_TRUE(sidebar.folderField()->isVisible());
        QTest::keyClicks(sidebar.folderField(), name);
        QTest::keyClick(sidebar.folderField(), Qt::Key_Return);
        a.settle();
        QCoreApplication::processEvents();
    }
    const auto* scroll = sidebar.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The rows out of the list's view, once the page has laid them out.
    std::vector<std::string> cut;
    int rows = 0;
    const auto look = [&] {
        // Widgets replaced through deleteLater() stay children of the sidebar until their deferred
        // delete is handled, and processEvents() alone may leave them. Sending those events first
        // keeps rows already thrown away out of the count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        cut.clear();
        rows = 0;
        for (const auto* row : sidebar.findChildren<CollectionRow*>()) {
            if (!row->objectName().startsWith("folderRow-"))
                continue;
            ++rows;
            // The row's rectangle is moved into the viewport's coordinates and must lie wholly
            // inside it, so a row cut in half counts as out of view.
            const QRect shown(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
            if (!scroll->viewport()->rect().contains(shown))
                cut.push_back(row->text().toStdString());
        }
        // Five rows: Demos and Drafts from the shelf and the three typed above. The check is
        // repeated for up to five seconds because the layout may take several rounds of events to
        // grow the list.
        return rows == 5 && cut.empty();
    };
    EXPECT_TRUE(testing::until(look, 5s));
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(cut, std::vector<std::string>()) << "rows out of the list's view";
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "nothing to scroll";
    testing::saveScreenshot(page.grab().toImage(), "library-five-folders-small");
}

// In the smallest window (less the rail) with rows of takes, the bulk bar stands in a strip of
// its own: no card's title is under it, wherever the grid is scrolled.
TEST(LibraryPageTests, TheBulkBarCoversNoCardTitleInTheSmallestWindow)
{
    // The movies are written before the Studio is made, so the shelf's own load finds them beside
    // its three files. That makes thirteen takes, of which the shelf trashes one.
    const fs::path loose = LegacyPaths {testing::TestHome::path()}.dotOstrel() / "loose-takes";
    fs::create_directories(loose);
    // One real movie is made and copied nine times under other names, which gives ten playable
    // takes for the cost of making one.
    testing::makeTake(loose / "take-20261215-1000.mp4", /*seconds=*/1, /*width=*/160, /*height=*/90);
    for (int index = 1; index < 10; ++index)
        fs::copy_file(loose / "take-20261215-1000.mp4", loose / fmt::format("take-20261215-10{:02}.mp4", index));
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    a.reload();
    LibraryPage page(a.model);
    page.setGeometry(0, 0, 960 - 84, 661);
    page.show();
    a.settle();
    QCoreApplication::processEvents();
    for (TakeCard* card : page.browse()->grid()->findChildren<TakeCard*>())
        click(card->pickToggle());
    QCoreApplication::processEvents();
    const LibraryBulkBar& bulk = *page.bulkBar();
    ASSERT_TRUE(bulk.isVisible());
    auto* scroll = page.browse()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Checked first because the loop below would pass without meaning if nothing could be
    // scrolled: it would look at one position.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "rows enough to fill the view";
    QScrollBar& bar = *scroll->verticalScrollBar();
    // Steps of 16 with 15 added to the limit reach the very end whatever the range. With a maximum
    // of 100 the last step is 112, which setValue() receives as 100; with a maximum of 96 the last
    // step is 96 itself.
    for (int at = 0; at <= bar.maximum() + 15; at += 16) {
        SCOPED_TRACE(at);
        bar.setValue(std::min(at, bar.maximum()));
        QCoreApplication::processEvents();
        const QRect view(scroll->viewport()->mapTo(&page, QPoint()), scroll->viewport()->size());
        for (const TakeCard* card : page.browse()->grid()->findChildren<TakeCard*>()) {
            // The title, the viewport and the bar are all compared in the page's coordinates. A
            // title scrolled out of the viewport is passed over, and for one partly in view just
            // the visible part, `view & title`, has to be clear of the bar.
            const QRect title(card->titleLabel()->mapTo(&page, QPoint()), card->titleLabel()->size());
            if (card->isVisible() && view.intersects(title)) {
                EXPECT_FALSE(bulk.geometry().intersects(view & title)) << card->titleLabel()->text().toStdString();
            }
        }
        if (at == 0 || at > bar.maximum())
            testing::saveScreenshot(page.grab().toImage(), at == 0 ? "library-bulk-bar-small" : "library-bulk-bar-small-end");
    }
}

// More takes than the thumbnail cache holds pictures of: only the cards in view are made and ask
// for a picture, each once; a finished read changes its own card, so the cache dropping pictures
// never starts the asking again; a change of the model changes the cards in place; scrolling makes
// the cards coming into view, and a card made again asks again for a dropped picture.
TEST(LibraryPageTests, CardsInViewAloneAskForPicturesAndAFullCacheNeverRebuildsThePage)
{
    const fs::path loose = LegacyPaths {testing::TestHome::path()}.dotOstrel() / "loose-takes";
    const fs::path movie = testing::TestHome::path() / "movie.mp4";
    testing::makeTake(movie, /*seconds=*/1, /*width=*/160, /*height=*/90);
    constexpr int takes = 90;
    fs::create_directories(loose);
    // The names run through the clock so that all ninety differ: index 0 gives 1000, and index 75
    // gives hour 10 + 75 / 60 = 11 and minute 75 % 60 = 15, so 1115.
    for (int index = 0; index < takes; ++index)
        fs::copy_file(movie, loose / fmt::format("take-20261215-{:02}{:02}.mp4", 10 + index / 60, index % 60));
    fs::remove(movie);
    Studio studio;
    // 4 * 160 * 90 * 4 is 230,400 bytes, room for four pictures of 160 by 90 at four bytes a
    // pixel. The page needs more cards than that on screen, which the test asserts before it
    // relies on it.
    TakeThumbs thumbs(nullptr, /*bytes=*/4 * 160 * 90 * 4);
    Window a(studio.menu, studio.rig, "A", false, &thumbs);
    a.reload(); // the loose takes move into their dated folders before the page shows them
    LibraryPage page(a.model);
    render(page, QSize(1400, 900));
    a.settle();
    TakeGrid& grid = *page.browse()->grid();
    // Ninety copies and the shelf's two live takes. The grid knows all 92 even though it makes
    // widgets for just some of them, so `takes()` and `cards()` are different lists.
    ASSERT_EQ(grid.takes().size(), static_cast<std::size_t>(takes + 2));
    const auto settled = [&] {
        return testing::untilHandled([&] { return thumbs.pendingReads() == 0; }, 10s);
    };
    ASSERT_TRUE(settled());
    // Ninety movies of one second are 90 seconds, shown as "1 min". The shelf's two files hold
    // plain text and add no length. The total grows as reads finish, so it is waited for.
    EXPECT_TRUE(testing::untilHandled([&] { return page.browse()->subtitle()->text().startsWith("92 takes · 1 min · "); }, 10s))
        << "the header adds up the lengths as they are read: " << page.browse()->subtitle()->text().toStdString();
    // The card pointers are kept to be compared later. An equal list means that the same widgets
    // are still there, not merely cards for the same takes.
    const std::vector<TakeCard*> cards = grid.cards();
    ASSERT_GT(cards.size(), 4U);
    EXPECT_LT(cards.size(), grid.takes().size() / 2) << "only the cards in view and a few rows ahead are made";
    EXPECT_EQ(thumbs.pictureReads(), cards.size()) << "each card in view asked once";
    EXPECT_LT(thumbs.storedCount(), cards.size()) << "the cache holds fewer pictures than there are cards";
    // If a dropped picture made its card ask again, that read would drop another picture and the
    // asking would go round without end. Twenty rounds of events give such a loop the chance to
    // show itself in the read count.
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(thumbs.pendingReads(), 0U);
    EXPECT_EQ(thumbs.pictureReads(), cards.size()) << "no read asked again without a card coming into view";
    EXPECT_EQ(grid.cards(), cards) << "a finished read made no card anew";

    a.model.togglePick(cards[1]->take().path);
    EXPECT_EQ(grid.cards(), cards) << "a change of the model changes the cards in place";
    EXPECT_EQ(cards[1]->pickToggle()->accessibleName().left(7), "Picked ");
    EXPECT_EQ(thumbs.pictureReads(), cards.size()) << "a card whose picture is on it asks nothing";
    // Unpicked, the bulk bar goes and gives the view its room back.
    a.model.togglePick(cards[1]->take().path);

    auto* scroll = page.browse()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Jumping to the end, with no stops on the way, makes the last cards without those in between.
    // The total of reads can then be given exactly: one for each first card and one for each card
    // at the end.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const std::vector<TakeCard*> end = grid.cards();
    ASSERT_FALSE(end.empty());
    EXPECT_EQ(end.back()->take().path, grid.takes().back().path) << "the last take's card is made at the end";
    ASSERT_TRUE(settled());
    const std::uint64_t atEnd = thumbs.pictureReads();
    EXPECT_EQ(atEnd, cards.size() + end.size());
    scroll->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(settled());
    EXPECT_EQ(grid.cards().size(), cards.size());
    // Few pictures fit the cache, so after the end has been shown some of the first cards must
    // read again, hence more than `atEnd`. Pictures still held need no read, so the upper limit is
    // one for each card and not an exact number.
    EXPECT_GT(thumbs.pictureReads(), atEnd) << "the cards back in view ask again for the pictures the cache dropped";
    EXPECT_LE(thumbs.pictureReads(), atEnd + cards.size()) << "once each";
    EXPECT_LE(thumbs.storedBytes(), std::size_t {4} * 160 * 90 * 4);
}

// The date of a take is read before its picture (the page's order needs it): a card made before
// its picture is read already shows it in its meta line.
TEST(LibraryPageTests, ACardShowsItsDateBeforeItsPictureIsRead)
{
    Studio studio;
    TakeThumbs thumbs;
    Window a(studio.menu, studio.rig, "A", false, &thumbs);
    a.reload();
    ASSERT_FALSE(a.model.shown()->empty());
    // The take is copied out of the view, so the card and the checks do not depend on the order
    // staying alive.
    const LibraryTake take = a.model.shown()->front();
    TakeCard card(a.model, take);
    // No events are handled between making the card and this line, so the answer to its read
    // cannot have been delivered. That is what makes the date below come from before the picture.
    ASSERT_EQ(thumbs.info(take.path), nullptr) << "the read the card asked for has not answered";
    const QString when = TakeThumbs::when(thumbs.date(take.path));
    // Guards the comparison that follows: two empty strings would be equal and prove nothing.
    ASSERT_FALSE(when.isEmpty());
    EXPECT_EQ(card.detailLabel()->text(), when);
}

TEST(LibraryPageTests, ATagMatchingNothingOffersToClearTheFilters)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    LibraryPage page(a.model);
    render(page, QSize(1400, 900));
    a.settle(); // the pass the page's appearance started
    a.model.setTagQuery("nothing");
    // A filter of blanks is set beside the real one, and the button has to clear both. The test
    // reads the stored query texts as well as the list, so a filter left behind in its field is
    // noticed.
    a.model.setTranscriptQuery("   ");
    EXPECT_EQ(page.browse()->emptyTitle()->text(), "No takes match");
    EXPECT_FALSE(page.browse()->clearFiltersButton()->isHidden());
    testing::saveScreenshot(render(page, QSize(1400, 900)), "library-empty");
    click(page.browse()->clearFiltersButton());
    EXPECT_EQ(a.model.tagQuery(), "");
    EXPECT_EQ(a.model.transcriptQuery(), "");
    EXPECT_EQ(a.model.shown()->size(), 2U);

    // A folder that is empty with no filter set gets a different message, and no button to clear
    // filters, since clearing would bring nothing back. Here the way on is the record button,
    // which takes window A to its quick section.
    a.model.choose(LibraryCollection::folder(a.model.library().folders.front().id));
    EXPECT_EQ(page.browse()->emptyTitle()->text(), "Nothing recorded here yet");
    EXPECT_TRUE(page.browse()->clearFiltersButton()->isHidden());
    click(page.browse()->recordButton());
    EXPECT_EQ(studio.menu.windows().pages().page("A").section, ShellSection::quick);
}

TEST(LibraryPageTests, ATagPopoverClosedByAClickOutsideEndsTaggingSoTheNextTagOpensIt)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    LibraryPage page(a.model);
    render(page, QSize(1400, 900));
    a.settle();
    QCoreApplication::processEvents();
    for (TakeCard* card : page.browse()->grid()->findChildren<TakeCard*>())
        click(card->pickToggle());
    QCoreApplication::processEvents();
    LibraryBulkBar& bar = *page.bulkBar();
    ASSERT_TRUE(bar.isVisible()) << a.model.pickedTakes().size() << " picked of "
                                 << page.browse()->grid()->findChildren<TakeCard*>().size();
    click(bar.tagButton());
    QCoreApplication::processEvents();
    ASSERT_TRUE(a.model.tagging());
    ASSERT_TRUE(bar.tagPopover()->isVisible());

    // A press outside the popover, where the desktop delivers it: to the popup's window.
    QWindow* popup = bar.tagPopover()->windowHandle();
    ASSERT_NE(popup, nullptr);
    // The point is in the popup's own coordinates, so -200, -200 lies above and to the left of it.
    // Qt sends presses to an open popup even when they fall outside it, and that press is what
    // closes it.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-200, -200));
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar.tagPopover()->isVisible());
    // The popover closes by itself here, with no call to the model, so its closing has to be
    // carried back. The second press of Tag shows why it matters: the model must go from not
    // tagging to tagging for the popover to open.
    EXPECT_FALSE(a.model.tagging());

    click(bar.tagButton());
    QCoreApplication::processEvents();
    EXPECT_TRUE(a.model.tagging());
    EXPECT_TRUE(bar.tagPopover()->isVisible()) << "the next Tag press shows the popover again";
}

// The take at `path` in the page's view; null when the page shows none.
const LibraryTake* inLibrary(const LibraryPageModel& model, const std::string& path)
{
    // The pointer leads into the model's current view. An edit or a refresh may replace that view,
    // so callers ask again after each step and do not keep the pointer.
    const auto found = std::find_if(model.library().takes.begin(), model.library().takes.end(),
        [&path](const LibraryTake& take) { return take.path == path; });
    return found == model.library().takes.end() ? nullptr : &*found;
}

// A rename, a filing and a trash show at once and are written beside the main thread. When that
// write then fails (here a disk that takes no catalog), the page says why in the words a
// synchronous edit would have used, and shows the library as the disk holds it: the failed edit
// left the catalog byte for byte and the filed movie where it was.
TEST(LibraryPageTests, AnEditWhoseWriteFailsAfterThePageShowedItSaysWhyAndShowsWhatTheDiskHolds)
{
    Studio studio;
    // Just the model gets the failing file manager. The shelf was written with the standard one,
    // and the disk is read back with the standard one as well, so the failure touches nothing but
    // the edits under test.
    FakeFileManager files;
    FakePlayer player;
    LibraryPageModel::Services services {*studio.rig.notifications, player, files, testing::TestHome::path(), "/home/al",
        [](const std::string&) -> std::optional<TakeDate> { return today; }, [] { return today; }, {}};
    // Both runners belong to the rig, so a write waits until settle(). This opens the moment
    // between showing and storing, in which the test can see the edit on the page and `writing()`
    // still true.
    services.background = &studio.rig.background;
    services.mainExecutor = &studio.rig.main;
    LibraryPageModel model({studio.menu.captures(), studio.menu.recovery(), studio.menu.pages(), studio.menu.catalog()},
        "A", true, std::move(services));
    studio.rig.settle();
    ASSERT_TRUE(model.loaded());
    const fs::path catalog = LibraryDesk::catalogURL(studio.shelf.paths, FileManager::standard());
    const std::string bytes = testing::readText(catalog);
    const LibraryView disk = LibraryDesk::load(studio.shelf.paths, FileManager::standard());
    const std::string take = studio.shelf.takes.front();
    // The failure is tied to the catalog's file name and must last through the direct rename below
    // and all three cases after it.
    files.fail(FileOperation::write, catalog.filename().string(), -1);
    // The expected words are not spelled out: the same rename is made directly, its exception is
    // caught and turned into text as the app does it. Had the rename gone through, the result
    // would be empty, and the assertion after it stops the test.
    const auto refused = [&] {
        try {
            (void)LibraryDesk::renameTake(studio.shelf.paths, take, "Demo", files);
        } catch (const std::exception& error) {
            return StoredFile::failure(error);
        }
        return std::string();
    }();
    ASSERT_FALSE(refused.empty());
    ASSERT_EQ(testing::readText(catalog), bytes);

    // `showsIt` is asked twice. It has to be true straight after `act` and false once the write
    // has failed, so each case needs a sign that is absent from the library on disk. For the trash
    // the sign is the take's absence from the list.
    struct Case {
        const char* label;
        std::function<void()> act;
        std::function<bool()> showsIt;
    };
    const std::vector<Case> cases {
        {"a rename",
            [&] {
                model.nameTake(*inLibrary(model, take), /*renaming=*/true);
                model.setNameDraft("Demo");
                model.renameNamedTake();
            },
            [&] { return inLibrary(model, take) && inLibrary(model, take)->title == "Demo"; }},
        {"a filing",
            [&] {
                // The take is picked by its path, filed and unpicked again. The trash case picks
                // with the same toggle, so a pick left over from here would be switched off there.
                model.togglePick(take);
                model.moveSelected(model.library().folders.front().id);
                model.clearPicks();
            },
            [&] { return inLibrary(model, take) && inLibrary(model, take)->folderID == disk.folders.front().id; }},
        {"a trash",
            [&] {
                model.togglePick(take);
                model.trashSelectedTakes();
            },
            [&] { return !inLibrary(model, take); }},
    };
    // The cases share one model and run in order. Each starts from the library as the disk holds
    // it, and the checks at the end of the loop body prove that for the next one.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        each.act();
        EXPECT_TRUE(each.showsIt()) << "shown at once";
        EXPECT_TRUE(model.writing());
        studio.rig.settle();
        EXPECT_FALSE(model.writing());
        EXPECT_EQ(model.message(), refused);
        EXPECT_FALSE(each.showsIt()) << "the page shows the disk again";
        EXPECT_EQ(byPath(model.library().takes), byPath(disk.takes));
        EXPECT_EQ(model.library().trash, disk.trash);
        EXPECT_EQ(testing::readText(catalog), bytes) << "the catalog is left whole";
        EXPECT_TRUE(fs::exists(take)) << "the movie is where it was";
    }
}

// A window closed right after a rename, as the quit closes it: the name is written all the same,
// and the studio's wait for its background work before it exits finds it on disk.
TEST(LibraryPageTests, ARenameLandsOnDiskThoughItsWindowClosedRightAfterIt)
{
    Studio studio;
    const std::string take = studio.shelf.takes.front();
    {
        // The block destroys the window, and its model with it, right after the rename is asked
        // for. Real threads are used here, so the write has to finish without the model that began
        // it.
        Window a(studio.menu, studio.rig, "A");
        a.appear();
        a.model.nameTake(*inLibrary(a.model, take), /*renaming=*/true);
        a.model.setNameDraft("Kept");
        a.model.renameNamedTake();
    }
    // There is no window left to ask whether it is still writing, so the wait is for the detached
    // background work as a whole. Reading the catalog before this could find the old name.
    ASSERT_TRUE(BackgroundTasks::waitForDetached(std::chrono::seconds(10)));
    const LibraryView disk = LibraryDesk::load(studio.shelf.paths, FileManager::standard());
    const auto named = std::find_if(disk.takes.begin(), disk.takes.end(),
        [&take](const LibraryTake& each) { return each.path == take; });
    ASSERT_NE(named, disk.takes.end());
    EXPECT_EQ(named->title, "Kept");
}

// Edits made right after a filing, before it landed, reach the take where the filing moved it:
// the rename and the trash queued behind it name the filed take, not its old place.
TEST(LibraryPageTests, EditsQueuedBehindAFilingFindTheTakeWhereItWent)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A", /*rigRunners=*/true);
    a.appear();
    const std::string take = studio.shelf.takes.front();
    // Naming the take makes it the one that moveNamedTake() and renameNamedTake() act on. With the
    // rig's runners nothing is stored before written(), so the filing, the rename and the trash
    // are all waiting at once.
    a.model.nameTake(*inLibrary(a.model, take), /*renaming=*/true);
    a.model.moveNamedTake(a.model.library().folders.front());
    a.model.setNameDraft("Filed");
    a.model.renameNamedTake();
    // The pick uses the old path on purpose: the movie has not moved yet, so this is the path the
    // page still knows. The trash must turn it into the new place by the time its own turn comes.
    a.model.togglePick(take);
    a.model.trashSelectedTakes();
    a.written();
    EXPECT_EQ(a.model.message(), "Trashed the picked takes. The movies stay on disk.");
    EXPECT_FALSE(fs::exists(take)) << "the filing moved the movie";
    const LibraryView disk = LibraryDesk::load(studio.shelf.paths, FileManager::standard());
    // The entry is looked up by its new title because the test does not know the path in advance.
    // Finding it shows that the rename came before the trash and reached the same take; the path
    // is then compared with the old one.
    const auto trashed = std::find_if(disk.trash.begin(), disk.trash.end(),
        [](const LibraryTrash& entry) { return entry.name == "Filed"; });
    ASSERT_NE(trashed, disk.trash.end()) << "the filed take, renamed, is in the trash";
    EXPECT_NE(trashed->path, take);
    EXPECT_TRUE(fs::exists(trashed->path));
    EXPECT_EQ(disk.trash.size(), 2U) << "the shelf's trashed take and the filed one";
    EXPECT_EQ(byPath(a.model.library().takes), byPath(disk.takes));
    EXPECT_EQ(a.model.library().trash, disk.trash);
}

TEST(LibraryPageTests, BulkActionsTagMoveAndTrashThePickedTakes)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    Window b(studio.menu, studio.rig, "B");
    LibraryPage page(a.model);
    render(page, QSize(1400, 900));
    a.settle(); // the pass the page's appearance started
    b.appear();
    // The paths are copied before anything moves. They later serve to show that the picks have
    // changed to new paths and that nothing is left at the old ones.
    const std::vector<std::string> takes = livePaths(a.model);
    ASSERT_EQ(takes.size(), 2U);
    for (TakeCard* card : page.browse()->grid()->findChildren<TakeCard*>())
        click(card->pickToggle());
    QCoreApplication::processEvents();
    EXPECT_EQ(page.bulkBar()->countLabel()->text(), "2 selected");
    EXPECT_TRUE(page.bulkBar()->isVisible());
    testing::saveScreenshot(render(page, QSize(1400, 900)), "library-bulk-bar");

    // Blanks around the tag are dropped, so "  demo " is reported as "demo". The picks stay after
    // tagging, which lets the move below act on the same two takes without picking again.
    a.model.setBulkTag("  demo ");
    a.model.tagSelected();
    EXPECT_EQ(a.model.message(), "Tagged demo. The movie stays where it is.");
    EXPECT_EQ(a.model.pickedTakes().size(), 2U) << "the takes stay picked";

    // The second window picks the same takes while they are still at their old paths. When the
    // first window files them, these picks have to be carried to the new paths or they would name
    // files that are gone.
    for (const std::string& path : a.model.pickedTakes())
        b.model.togglePick(path);
    const std::string folder = a.model.library().folders.front().id;
    a.model.moveSelected(folder);
    ASSERT_EQ(a.model.message(), "Filed in Demos. The movie moved on disk.");
    a.written();
    for (const std::string& path : a.model.pickedTakes()) {
        EXPECT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(std::find(takes.begin(), takes.end(), path), takes.end()) << "the file moved";
    }
    for (const std::string& path : takes)
        EXPECT_FALSE(fs::exists(path));
    // The notice of the move travels through the rig's notifications, so the rig is settled even
    // though these windows run their passes on real threads.
    studio.rig.settle();
    EXPECT_EQ(b.model.pickedTakes(), a.model.pickedTakes()) << "the other window's picks follow";
    // The picks are kept and compared again after a reload: applying the same move a second time
    // must not add, lose or change one.
    const std::vector<std::string> followed = b.model.pickedTakes();
    b.reload();
    EXPECT_EQ(b.model.pickedTakes(), followed) << "a notice is applied once";

    a.model.trashSelectedTakes();
    EXPECT_EQ(a.model.message(), "Trashed the picked takes. The movies stay on disk.");
    EXPECT_TRUE(a.model.pickedTakes().empty());
    EXPECT_FALSE(page.bulkBar()->isVisible());
}

TEST(LibraryPageTests, NamingSavesTheTrimmedTitleAndAnotherWindowFollows)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    Window b(studio.menu, studio.rig, "B");
    a.appear();
    b.appear();
    const LibraryTake take = a.model.shown()->front();
    a.model.nameTake(take, /*renaming=*/true);
    // Both windows have the same take open for naming, but no one has typed in the second. That is
    // the difference between the two halves of this test: an untouched draft takes the stored
    // name, a touched one keeps what was typed.
    b.model.nameTake(take, /*renaming=*/true);
    a.model.setNameDraft("  Demo  ");
    a.model.renameNamedTake();
    EXPECT_EQ(a.model.nameDraft(), "Demo");
    EXPECT_EQ(a.model.message(), "Name saved. The file stays where it is.");
    a.written();
    EXPECT_TRUE(fs::exists(take.path)) << "the movie keeps its name";
    b.reload();
    EXPECT_EQ(b.model.nameDraft(), "Demo") << "an untouched field follows";

    b.model.setNameDraft("typing");
    // An empty draft is not refused. It removes the title, with a message of its own, and leaves
    // the file alone.
    a.model.setNameDraft("");
    a.model.renameNamedTake();
    EXPECT_EQ(a.model.message(), "Name cleared. The file stays where it is.");
    a.written();
    b.reload();
    EXPECT_EQ(b.model.nameDraft(), "typing") << "unsaved typing is kept";
}

TEST(LibraryPageTests, FilingTheOpenTakeKeepsItsPlaceRateAndLink)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    Window b(studio.menu, studio.rig, "B");
    a.appear();
    b.appear();
    const LibraryTake take = a.model.shown()->front();
    a.model.openTake(take);
    b.model.openTake(take);
    ASSERT_TRUE(a.model.opened());
    // The place and the speed are set to values a freshly opened take would not have, so that
    // finding them again after the move shows they were carried over.
    a.player.setTime(4.0);
    a.player.setRate(2.0f);
    b.player.setTime(4.0);
    a.model.moveNamedTake(a.model.library().folders.front());
    ASSERT_EQ(a.model.message(), "Filed in Demos. The movie moved on disk.");
    a.written();
    const std::string moved = a.model.opened()->path;
    EXPECT_NE(moved, take.path);
    EXPECT_TRUE(fs::exists(moved));
    // The take being named follows as well. If it kept the old path, the next rename from the
    // player would look for a take that is no longer there.
    EXPECT_EQ(a.model.namingPath(), moved);
    // The fake player ends a seek when told to. The place after the filing is restored by a seek,
    // so it has to be completed before the time and the rate are read.
    a.player.completeSeek();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(a.player.currentTime(), 4.0);
    EXPECT_FLOAT_EQ(a.player.rate(), 2.0f);
    QCoreApplication::processEvents();
    studio.rig.settle();
    ASSERT_TRUE(b.model.opened());
    EXPECT_EQ(b.model.opened()->path, moved) << "the other window follows the filing";
    b.player.completeSeek();
    EXPECT_DOUBLE_EQ(b.player.currentTime(), 4.0);
}

TEST(LibraryPageTests, TrashRestoresAndEmptiesWithoutTouchingMovies)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    LibraryPage page(a.model);
    render(page, QSize(1400, 900));
    a.settle(); // the pass the page's appearance started
    click(page.sidebar()->findChild<CollectionRow*>("trashRow"));
    ASSERT_EQ(page.shownArea(), page.trashView());
    testing::saveScreenshot(render(page, QSize(1400, 900)), "library-trash");
    // A copy, because restoring removes the entry from the view. Its path is needed afterwards to
    // trash the take again and to check that the movie is still there.
    const LibraryTrash item = a.model.library().trash.front();
    a.model.restoreTrash(item);
    EXPECT_EQ(a.model.message(), "Restored the take. The movie stays on disk.");
    EXPECT_EQ(a.model.counts().all, 3);

    (void)LibraryDesk::trashTake(studio.shelf.paths, item.path, FileManager::standard());
    // The take was trashed straight through the library, behind the model's back, so the page has
    // to read the disk again before its trash shows the row.
    a.reload();
    // The button opens a confirmation and empties nothing yet. The rows go when the button inside
    // that dialog is clicked, so both steps are needed.
    click(page.trashView()->emptyButton());
    ASSERT_NE(page.trashConfirmation(), nullptr);
    click(page.trashConfirmation()->findChild<QPushButton*>("confirmEmptyTrash"));
    EXPECT_TRUE(a.model.library().trash.empty());
    EXPECT_FALSE(page.trashView()->emptyButton()->isEnabled());
    EXPECT_TRUE(fs::exists(item.path)) << "Empty Trash drops the row, not the file";
    EXPECT_EQ(a.model.counts().all, 2);
}

// While the catalog cannot be read the takes on disk show read-only: every control that would
// rename, file, tag or trash a take (and add a folder or category) is offered disabled, saying why.
TEST(LibraryPageTests, ADamagedCatalogOffersEveryChangeDisabledWithTheReason)
{
    Studio studio;
    const fs::path catalog = studio.shelf.paths.dotOstrel() / "studio-catalog.json";
    // Well-formed JSON that the library does not accept as a catalog. The text is compared byte
    // for byte at the end of the test, to show that none of the refused controls wrote to it.
    testing::writeText(catalog, R"([{"rows": []}])");
    Window a(studio.menu, studio.rig, "A");
    LibraryPage page(a.model);
    render(page, QSize(1400, 900));
    a.settle(); // the pass the page's appearance started
    ASSERT_TRUE(a.model.library().readOnly);
    // Three takes and not two: which takes are in the trash is known from the catalog, and while
    // that cannot be read the trashed movie is one more file on disk.
    ASSERT_EQ(a.model.shown()->size(), 3U) << "the takes on disk are shown";
    const QString reason = QStringLiteral("Read-only while the studio catalog cannot be read: mend it or move it aside "
                                          "to rename, move, tag or trash takes.");
    // Controls are collected as each part of the page comes up and checked together at the end,
    // all against one reason text. A control that was not found is stored as null and reported
    // there by its label.
    std::vector<std::pair<std::string, QWidget*>> refused;
    const auto offered = [&](const char* what, QWidget* control) { refused.emplace_back(what, control); };

    for (TakeCard* card : page.browse()->grid()->findChildren<TakeCard*>())
        click(card->pickToggle());
    QCoreApplication::processEvents();
    ASSERT_TRUE(page.bulkBar()->isVisible()) << "picking changes nothing stored";
    // Text is put in the tag so that an empty field cannot be why "Tag selected" is disabled. The
    // reason in its tooltip is checked as well, for the same purpose.
    a.model.setBulkTag("demo");
    offered("bulk Tag", page.bulkBar()->tagButton());
    offered("bulk Tag selected", page.bulkBar()->tagSelectedButton());
    offered("bulk Move to", page.bulkBar()->moveButton());
    offered("bulk Trash", page.bulkBar()->trashButton());
    offered("Add folder", page.sidebar()->addFolderButton());
    offered("Add category", page.browse()->findChild<KitButton*>("addCategory"));
    testing::saveScreenshot(render(page, QSize(1400, 900)), "library-read-only");

    QMenu menu;
    fillTakeMenu(menu, a.model, a.model.shown()->front());
    std::map<QString, QAction*> items;
    for (QAction* action : menu.actions())
        items[action->text()] = action;
    for (const QString& text : {QStringLiteral("Rename…"), QStringLiteral("Move to")}) {
        SCOPED_TRACE(text.toStdString());
        // Asked before the map is indexed, because operator[] would add a null action for a label
        // that is not in the menu and the next line would then follow it.
        ASSERT_TRUE(items.count(text));
        EXPECT_FALSE(items[text]->isEnabled());
        EXPECT_EQ(items[text]->toolTip(), reason);
    }
    // QMenu does not show the tooltips of its actions unless told to, so without this flag the
    // reason would be set on the items but not seen.
    EXPECT_TRUE(menu.toolTipsVisible());
    EXPECT_TRUE(items[QStringLiteral("Play")]->isEnabled());

    a.model.setGrid(false);
    QCoreApplication::processEvents();
    offered("list Name", page.browse()->findChild<KitButton*>("nameRow"));

    const LibraryTake take = a.model.shown()->front();
    a.model.nameTake(take, /*renaming=*/true);
    offered("rename bar Rename", page.browse()->findChild<KitButton*>("renameTake"));
    a.model.openTake(take);
    QCoreApplication::processEvents();
    LibraryPlayerPane& pane = *page.playerPane();
    ASSERT_EQ(page.shownArea(), &pane);
    pane.nameField()->setText("Intro");
    QTest::keyClick(pane.nameField(), Qt::Key_Space);
    offered("player Rename", pane.renameButton());
    offered("player name", pane.nameField());
    offered("player Move to Trash", pane.trashButton());
    auto* chips = pane.findChild<QLabel*>("folderMovesRefused");
    ASSERT_NE(chips, nullptr) << "the folder chips say why there are none";
    EXPECT_EQ(chips->text(), reason);
    EXPECT_TRUE(pane.revealButton()->isEnabled()) << "what touches no catalog stays";
    testing::saveScreenshot(render(page, QSize(1400, 900)), "library-read-only-player");

    for (const auto& [what, control] : refused) {
        SCOPED_TRACE(what);
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->isEnabled());
        EXPECT_EQ(control->toolTip(), reason);
    }
    EXPECT_EQ(testing::readText(catalog), R"([{"rows": []}])");
}

TEST(LibraryPageTests, TheRefreshPassRunsOffTheMainThreadAndOnlyWhenAFileItReadsChanged)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A", /*rigRunners=*/true);
    const fs::path root = studio.shelf.paths.dotOstrel();
    const fs::path older = root / "take-2024-03-07-0915.mp4";
    testing::writeText(older, "older take");
    // The name of the file gives its place: year, month and day become folders, and the movie goes
    // into a folder of its own name. A take named 2024-03-07-0915 ends up under 2024/03/07.
    const fs::path placed = root / "takes/2024/03/07/take-2024-03-07-0915/take-2024-03-07-0915.mp4";

    // refresh() marks the model as refreshing and queues the pass. The file is still at its old
    // place on the next lines, which shows that the move belongs to the queued part.
    a.model.refresh();
    EXPECT_TRUE(a.model.refreshing());
    EXPECT_TRUE(fs::exists(older)) << "the migration does not run on the main thread";
    studio.rig.settle();
    EXPECT_FALSE(a.model.refreshing());
    EXPECT_FALSE(fs::exists(older));
    EXPECT_TRUE(fs::exists(placed));
    const auto& takes = a.model.library().takes;
    EXPECT_TRUE(std::any_of(takes.begin(), takes.end(), [&](const auto& take) { return take.path == placed.string(); }));

    // The pass changed what it reads (the move and its log), so the next ticks read again until
    // they find it all in place; then nothing changed: a tick looks at those files, starts no pass.
    int passes = 0;
    // Each turn asks for a refresh and counts it if a pass was started. The loop ends at the first
    // refresh that starts none; the limit of 3 keeps it from running forever, and the check after
    // it allows 2.
    for (a.model.refresh(); a.model.refreshing() && passes < 3; a.model.refresh()) {
        studio.rig.settle();
        ++passes;
    }
    EXPECT_LE(passes, 2);
    EXPECT_FALSE(a.model.refreshing());
    EXPECT_EQ(studio.rig.background.pending(), 0U);

    // Another window's catalog edit is read by the next pass.
    (void)LibraryDesk::addFolder(studio.shelf.paths, "Later", "", FileManager::standard());
    a.model.refresh();
    ASSERT_TRUE(a.model.refreshing());
    // A refresh asked for while one is waiting adds nothing to the queue. This differs from
    // reload(), which drops the running pass and has another follow it.
    a.model.refresh();
    EXPECT_EQ(studio.rig.background.pending(), 1U) << "one pass at a time";
    studio.rig.settle();
    const auto& folders = a.model.library().folders;
    EXPECT_TRUE(std::any_of(folders.begin(), folders.end(), [](const auto& folder) { return folder.name == "Later"; }));
}

TEST(LibraryPageTests, AReloadRunsItsPassOffTheMainThreadAndOnlyTheLatestPassIsShown)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A", /*rigRunners=*/true);
    const fs::path older = studio.shelf.paths.dotOstrel() / "take-2024-03-07-0915.mp4";
    testing::writeText(older, "older take");
    const std::string placed
        = (studio.shelf.paths.dotOstrel() / "takes/2024/03/07/take-2024-03-07-0915/take-2024-03-07-0915.mp4").string();
    const auto shows = [&a](const std::string& path) {
        const auto& takes = a.model.library().takes;
        return std::any_of(takes.begin(), takes.end(), [&](const LibraryTake& take) { return take.path == path; });
    };

    a.model.reload();
    EXPECT_TRUE(a.model.refreshing());
    EXPECT_TRUE(fs::exists(older)) << "the migration does not run on the calling thread";
    // A reload asked while the pass runs: that pass's results are dropped, a fresh one follows.
    a.model.reload();
    // The second reload does not queue a pass beside the first. It is remembered, and its pass
    // starts once the first has reported back.
    EXPECT_EQ(studio.rig.background.pending(), 1U);
    // Runs exactly one background job and then the main queue, where settle() would go on to the
    // end. This is how the state between the two passes can be seen: the file has moved, but the
    // view is still the old one.
    ASSERT_TRUE(studio.rig.background.runNext());
    studio.rig.main.drain();
    EXPECT_TRUE(fs::exists(placed)) << "the first pass moved the take";
    EXPECT_FALSE(shows(placed)) << "but its results came after the second request";
    EXPECT_TRUE(a.model.refreshing());
    studio.rig.settle();
    EXPECT_FALSE(a.model.refreshing());
    EXPECT_TRUE(shows(placed));

    // A recovery request opens its take once the pass has shown where the take is now.
    studio.menu.recovery().setOpen(placed, std::string("A"));
    a.model.openPendingRecovery();
    // The request is taken at once, so it cannot be answered twice, while the take opens later
    // when the pass has landed. A path the library does not hold ends in a message, as the last
    // lines show.
    EXPECT_EQ(studio.menu.recovery().openPath(), "");
    EXPECT_FALSE(a.model.opened());
    studio.rig.settle();
    ASSERT_TRUE(a.model.opened());
    EXPECT_EQ(a.model.opened()->path, placed);

    studio.menu.recovery().setOpen("/nowhere/take.mp4", std::string("A"));
    a.model.openPendingRecovery();
    studio.rig.settle();
    EXPECT_EQ(a.model.message(), "That take is not in the library.");
}

TEST(LibraryPageTests, ARecoveryRequestOpensTheTakeInItsOwnWindowOnly)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    Window b(studio.menu, studio.rig, "B");
    a.settle(); // the first read
    const LibraryTake take = a.model.shown()->front();
    // The request carries the id of the window it is meant for. Window B appears first on purpose:
    // it has the take in its library too, and still must leave the request for A.
    studio.menu.recovery().setOpen(take.path, std::string("A"));
    b.appear();
    EXPECT_FALSE(b.model.opened());
    EXPECT_EQ(studio.menu.recovery().openPath(), take.path) << "another window leaves the request alone";
    a.appear();
    ASSERT_TRUE(a.model.opened());
    EXPECT_EQ(a.model.opened()->path, take.path);
    EXPECT_EQ(studio.menu.recovery().openPath(), "");

    a.model.disappear();
    // Hiding the page pauses the player and leaves the take open, so the page can come back to the
    // same take.
    EXPECT_EQ(a.player.status(), MediaPlayer::Status::paused);
    EXPECT_TRUE(a.model.opened()) << "hiding keeps the open take";
}

// Fills a click event by position; just the id, the time in milliseconds and the kind differ
// between the events these tests need.
ClickEvent event(std::string id, std::uint64_t timeMs, std::string kind = "click")
{
    return {std::move(id), timeMs, 0, 0, 1, 0, std::move(kind), std::nullopt, std::nullopt};
}

// Three clicks, a drag and a key in the open take's timeline.
void writeClicks(const std::string& movie)
{
    auto document = TimelineDocument::quick(movie, 10000, TranscriptStatus::unavailable());
    // Events are listed in order of time. The stops for stepping are c1, d1, c2 and c3; k1 is a
    // key, which is listed in the timeline but not stepped to.
    document.events = {event("c1", 1000), event("d1", 1500, "drag"), event("c2", 2000), event("k1", 2500, "key"),
        event("c3", 3000)};
    // Written beside the movie, where the model looks when it opens the take. Callers therefore
    // have to write the clicks before openTake().
    testing::writeText(TakePaths::sibling(movie, "timeline.json"), document.json().dump());
}

TEST(LibraryPageTests, ClickStepsShowTheirPlaceUntilThePlayheadMovesOn)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    // The window starts without focus and gets it after the take is open. Shortcuts must then
    // still reach it, so focus has to be looked at when a shortcut comes, not when the page
    // appears.
    a.model.setFocused(false);
    a.appear();
    const LibraryTake take = a.model.shown()->front();
    writeClicks(take.path);
    a.model.openTake(take);
    ASSERT_EQ(a.model.libraryClicks().size(), 5U);
    a.player.pause();
    a.player.setTime(0);
    a.model.setFocused(true);
    const auto shortcut = [&](const char* word) {
        studio.rig.notifications->post("ostrel.shortcut", {{"id", word}});
        studio.rig.settle();
    };
    // Neither seek has finished when the second shortcut arrives and the player still stands at 0.
    // The first goes to c1 at 1000 ms; the second must count from that target and reach d1 at 1500
    // ms, not c1 again.
    shortcut("seek-next");
    shortcut("seek-next");
    EXPECT_EQ(a.model.libraryStep().place, "Click 2 of 4") << "the second step goes on from the first jump; keys are not stepped to";
    a.player.completeSeek();
    a.player.completeSeek();
    a.model.observeClickStep();
    EXPECT_TRUE(a.model.libraryStep().landed);
    // The target is 1.5 s, so 1.581 s is 81 ms past it, just over the 80 ms within which a step
    // still shows its place.
    a.player.setTime(1.581);
    a.model.observeClickStep();
    EXPECT_EQ(a.model.libraryStep().place, std::nullopt)
        << "80 ms past the target ends the step, also in a window that was not focused when the page appeared";

    a.model.setMarkerLegend(MarkerLegend {true, false, true});
    EXPECT_EQ(a.model.visibleLibraryClicks().size(), 4U) << "turning drags off hides the drag row";
    a.model.zoomOnThisClick(a.model.libraryClicks().front());
    EXPECT_NE(ClickZoomDraft::row(a.model.libraryClicks().front()).find(" · zoom "), std::string::npos);

    // The last event is at 3000 ms, exactly where the playhead now stands. A click at the current
    // place does not count as the next one, so the step is refused with a message.
    a.player.setTime(3.0);
    a.model.stepLibraryClick("next", false);
    EXPECT_EQ(a.model.message(), "no next click");
}

TEST(LibraryPageTests, PlayerKeysShuttleReverseAndPauseOnlyInTheFocusedWindow)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    Window b(studio.menu, studio.rig, "B");
    b.model.setFocused(false);
    a.appear();
    b.appear();
    const LibraryTake take = a.model.shown()->front();
    a.model.openTake(take);
    b.model.openTake(take);
    // Opening a take starts it playing, so both players are paused first. The first press of L
    // then begins at 1× and the list of rates starts from a known state.
    a.player.pause();
    b.player.pause();
    // The id is taken as JSON and not as text, so that the test can also post a number and see
    // that it is ignored.
    const auto shortcut = [&](nlohmann::json id) {
        studio.rig.notifications->post("ostrel.shortcut", {{"id", std::move(id)}});
        studio.rig.settle();
    };
    std::vector<float> rates;
    for (int press = 0; press < 4; ++press) {
        shortcut("shuttle-forward");
        rates.push_back(a.player.rate());
    }
    EXPECT_EQ(rates, (std::vector<float> {1, 2, 4, 4})) << "L: 1×, 2×, 4×, and no faster";
    EXPECT_FLOAT_EQ(a.model.menuRate(), 4);
    EXPECT_FLOAT_EQ(b.player.rate(), 0) << "only the focused window obeys";

    shortcut("shuttle-reverse");
    EXPECT_TRUE(a.model.reversing()) << "J plays backwards";
    EXPECT_FLOAT_EQ(a.player.rate(), 0) << "backward play steps a paused player";
    shortcut("shuttle-forward");
    EXPECT_FLOAT_EQ(a.player.rate(), 1) << "L while reversing starts again at 1×";
    shortcut("shuttle-pause");
    EXPECT_EQ(a.player.status(), MediaPlayer::Status::paused) << "K pauses";

    shortcut("shuttle-reverse");
    shortcut("player-play");
    EXPECT_FALSE(a.model.reversing()) << "space during backward play pauses";
    EXPECT_FLOAT_EQ(a.player.rate(), 0);
    shortcut("player-play");
    EXPECT_FLOAT_EQ(a.player.rate(), 1);
    EXPECT_FLOAT_EQ(a.model.menuRate(), 1);

    shortcut("Player-Play");
    // Words are matched exactly, including case, and an id that is a number is passed over. The
    // rate stays at 1 after both, where an accepted play key would have paused the player.
    shortcut(7);
    EXPECT_FLOAT_EQ(a.player.rate(), 1) << "other words and non-text ids change nothing";
    a.model.closeTake();
    shortcut("player-play");
    EXPECT_FLOAT_EQ(a.player.rate(), 0) << "no take open, no play";
}

TEST(LibraryPageTests, OpeningATakePlaysItThroughTheTransportSoTheFirstLDoublesIt)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    a.appear();
    a.model.openTake(a.model.shown()->front());
    ASSERT_EQ(a.player.status(), MediaPlayer::Status::playing);
    EXPECT_FLOAT_EQ(a.player.rate(), 1);
    studio.rig.notifications->post("ostrel.shortcut", {{"id", "shuttle-forward"}});
    studio.rig.settle();
    // The contrast with a paused take matters: from a pause the first L gives 1×, but here the
    // take is playing already, so the same key gives 2×. The transport has to know that opening
    // the take started it.
    EXPECT_FLOAT_EQ(a.player.rate(), 2) << "the transport read the opened take as playing at 1×";
}

TEST(LibraryPageTests, ARecoveryRequestFindsTheTakeTheSamePassMoved)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A", /*rigRunners=*/true);
    const fs::path older = studio.shelf.paths.dotOstrel() / "take-2024-03-07-0915.mp4";
    testing::writeText(older, "older take");
    const std::string placed
        = (studio.shelf.paths.dotOstrel() / "takes/2024/03/07/take-2024-03-07-0915/take-2024-03-07-0915.mp4").string();
    // The request names the path from before the migration. The pass that answers it also moves
    // the file, so the old path must be followed to the new one within that single pass.
    studio.menu.recovery().setOpen(older.string(), std::string("A"));
    a.model.openPendingRecovery();
    studio.rig.settle();
    EXPECT_TRUE(fs::exists(placed)) << "the pass moved the take into its folder";
    ASSERT_TRUE(a.model.opened()) << a.model.message();
    EXPECT_EQ(a.model.opened()->path, placed);
    // Nothing refused; the stand-in movie, text, is named as one that cannot be played.
    EXPECT_EQ(a.model.message(), StoredFile::named(placed) + " cannot be read as a movie and was left as it is");
}

// A take whose timeline file is damaged is not said to have no clicks: the player names the file
// where the clicks would be, the log names it once with its folder, and the file is kept.
TEST(LibraryPageTests, ADamagedTimelineFileIsNamedWhereTheClicksWouldBeAndInTheLog)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    LibraryPage page(a.model);
    render(page, QSize(1400, 900));
    a.settle();
    const LibraryTake take = a.model.shown()->front();
    const std::filesystem::path timeline = TakePaths::sibling(take.path, "timeline.json");
    // JSON cut off in the middle of an event, as an unfinished write would leave it. The bytes are
    // compared again at the end to show that opening the take did not rewrite the file.
    const std::string damaged = R"({"tracks": [], "events": [{"id": "c1", "time_ms": 12)";
    testing::writeText(timeline, damaged);
    const std::filesystem::path log = testing::TestHome::path() / "logs" / "studio.log";
    ASSERT_TRUE(Log::openFile(log));
    // The take is opened twice, so the damaged file is met twice. The log must still hold one line
    // about it, which the second search below checks.
    a.model.openTake(take);
    a.model.openTake(take);
    QCoreApplication::processEvents();
    render(page, QSize(1400, 900));

    const auto* note = page.playerPane()->clickRows()->findChild<QLabel*>("clicksDamaged");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text().toStdString(), timeline.filename().string() + " is damaged and was not replaced");
    for (const QLabel* label : page.playerPane()->clickRows()->findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisible() && label->text() == "No clicks") << "not said to have no clicks";
    // The log is closed before it is read, so that the text read back is complete.
    Log::closeFile();
    const std::string logged = testing::readText(log);
    const std::string line = StoredFile::damaged(timeline) + ".";
    const std::size_t first = logged.find(line);
    EXPECT_NE(first, std::string::npos) << logged;
    // The second search starts one character after the first hit, so it finds a repeat of the line
    // and not the same line again.
    EXPECT_EQ(logged.find(line, first + 1), std::string::npos) << "once: " << logged;
    EXPECT_EQ(testing::readText(timeline), damaged);
}

TEST(LibraryPageTests, ThePlayerPaneDrivesThePlayerAndActsOnTheOpenTake)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    LibraryPage page(a.model);
    render(page, QSize(1400, 900));
    a.settle(); // the pass the page's appearance started
    const LibraryTake take = a.model.shown()->front();
    writeClicks(take.path);
    a.model.openTake(take);
    QCoreApplication::processEvents();
    LibraryPlayerPane& pane = *page.playerPane();
    ASSERT_EQ(page.shownArea(), &pane);
    EXPECT_EQ(pane.title()->fullText().toStdString(), a.model.opened()->title);
    EXPECT_EQ(pane.title()->accessibleName().toStdString(), "Playing " + a.model.opened()->title);
    EXPECT_FALSE(pane.renameButton()->isEnabled()) << "nothing to rename yet";
    EXPECT_TRUE(pane.shareButton()->isEnabled());
    EXPECT_EQ(pane.shareButton()->toolTip(), "Share the open take");
    // 65 seconds is shown as "1:05.0" and 21.5 seconds as "0:21.5": minutes, two digits of seconds
    // and one decimal. The elapsed text is waited for because the scrub bar may follow the player
    // a little later.
    a.player.setDuration(65);
    a.player.setTime(21.5);
    TakeScrubBar* scrub = pane.playback()->scrubBar();
    ASSERT_TRUE(scrub->isVisible()) << "the library's player shows its scrub bar";
    QTRY_COMPARE(scrub->elapsedText(), QStringLiteral("0:21.5"));
    EXPECT_EQ(scrub->totalText(), "1:05.0");
    testing::saveScreenshot(render(page, QSize(1400, 900)), "library-player");

    a.player.pause();
    // Choosing a speed on a paused take must not start it. The choice is remembered instead, and
    // the next press of play uses 1.5×.
    a.model.pickRate(1.5f, /*playing=*/false);
    EXPECT_FLOAT_EQ(a.player.rate(), 0) << "a paused take stays paused";
    a.model.pressPlay(false);
    EXPECT_FLOAT_EQ(a.player.rate(), 1.5f) << "and plays at the chosen speed";
    a.model.pickVolume(0.53f);
    // Asked for 0.53, the model settles on 0.55, and the player is given that same value and not
    // the one asked for.
    EXPECT_FLOAT_EQ(a.model.loudness(), 0.55f);
    EXPECT_FLOAT_EQ(a.player.volume(), 0.55f);

    std::vector<KitButton*> zooms;
    for (KitButton* chip : pane.clickRows()->findChildren<KitButton*>("zoomOnClick"))
        if (chip->isVisible())
            zooms.push_back(chip);
    EXPECT_EQ(zooms.size(), 4U) << "every row but the key's has the chip";
    click(zooms.front());
    QCoreApplication::processEvents();
    std::vector<QString> rows;
    for (QAbstractButton* row : pane.clickRows()->findChildren<QAbstractButton*>("clickRow"))
        if (row->isVisible())
            rows.push_back(row->text());
    ASSERT_EQ(rows.size(), 5U);
    EXPECT_TRUE(rows.front().startsWith("c1 click 1000 ms · zoom ")) << rows.front().toStdString();
    EXPECT_FALSE(rows[1].contains("zoom"));
    QAbstractButton* second = nullptr;
    for (QAbstractButton* row : pane.clickRows()->findChildren<QAbstractButton*>("clickRow"))
        if (row->isVisible() && row->text().startsWith("c2"))
            second = row;
    click(second);
    EXPECT_EQ(a.model.libraryStep().targetMs, 2000U);
    EXPECT_EQ(a.model.libraryStep().place, std::nullopt) << "a row press marks no place";

    pane.nameField()->setText("Intro");
    // The text is set from code and then a real key is pressed, so that the field also sees
    // typing. The blank this adds is gone from the stored name, which is "Intro".
    QTest::keyClick(pane.nameField(), Qt::Key_Space);
    EXPECT_TRUE(pane.renameButton()->isEnabled());
    click(pane.renameButton());
    EXPECT_EQ(a.model.message(), "Name saved. The file stays where it is.");
    EXPECT_EQ(a.model.opened()->title, "Intro");

    click(pane.revealButton());
    // Either outcome is accepted, but they must agree: without a message one reveal reached the
    // workspace, and with a message none did.
    const std::string revealed = a.model.message();
    if (revealed.empty())
        EXPECT_EQ(a.workspace.revealed().size(), 1U);
    else
        EXPECT_TRUE(a.workspace.revealed().empty()) << revealed;

    // The take is picked before it is trashed from the player, so that the test can see the pick,
    // the open take and the name field all let go of it together.
    a.model.togglePick(take.path);
    click(pane.trashButton());
    EXPECT_EQ(a.model.message(), "Moved the take to Trash. The movie stays on disk.");
    EXPECT_FALSE(a.model.opened());
    EXPECT_TRUE(a.model.pickedTakes().empty()) << "a trashed take is no longer picked";
    EXPECT_EQ(a.model.namingPath(), "") << "the named take was the trashed one";
    EXPECT_TRUE(fs::exists(take.path));
    EXPECT_EQ(page.shownArea(), page.browse());
}

// Equality lets whole lists be compared in one expectation, and the stream operator makes a
// failure print the rows as text instead of raw bytes.
struct TrackRowText {
    QString role;
    QString file;
    QString state;
    bool operator==(const TrackRowText&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const TrackRowText& row)
    {
        return out << row.role.toStdString() << " | " << row.file.toStdString() << " | " << row.state.toStdString();
    }
};

std::vector<TrackRowText> shownTracks(LibraryPlayerPane& pane)
{
    QCoreApplication::processEvents();
    std::vector<TrackRowText> rows;
    // Hidden rows are left out, so the result is empty both when a take has no tracks and when its
    // section is hidden.
    for (LibraryTrackRow* row : pane.trackRows()->findChildren<LibraryTrackRow*>("trackRow"))
        if (row->isVisible())
            rows.push_back({pageText(row->line().role), pageText(row->line().file), row->stateText()});
    return rows;
}

TEST(LibraryPageTests, TheInspectorListsASessionsTracksAndWhetherEachFileIsOnDisk)
{
    Studio studio;
    const fs::path session = testing::recordedSession({{"display-1", "Display 1", "display", "display-1.mp4"},
        {"camera-C", "Front camera", "camera", "camera-C.mp4"}, {"mic", "Microphone", "microphone", "mic.m4a"}},
        [](const fs::path& file) { testing::writeText(file, "movie"); });
    const fs::path camera = session.parent_path() / "camera-C.mp4";
    // The file goes before the window is made, so the first read already finds the track listed in
    // the session but absent on disk. It is written back later to see the same row change its
    // state.
    fs::remove(camera);
    Window a(studio.menu, studio.rig, "A");
    LibraryPage page(a.model);
    render(page, QSize(1400, 900));
    a.settle(); // the pass the page's appearance started
    // Held, so that the takes it points at outlive the refreshes below.
    const std::shared_ptr<const ShownTakes> held = a.model.shown();
    const std::vector<const LibraryTake*>& shown = held->takes;
    ASSERT_EQ(shown.size(), 3U) << "the session is one take beside the two loose ones";
    const auto sessionTake = std::find_if(shown.begin(), shown.end(),
        [&session](const LibraryTake* take) { return take->path == session.string(); });
    ASSERT_NE(sessionTake, shown.end());

    a.model.openTake(**sessionTake);
    LibraryPlayerPane& pane = *page.playerPane();
    ASSERT_EQ(page.shownArea(), &pane);
    EXPECT_TRUE(pane.trackSection()->isVisible());
    const std::vector<TrackRowText> expected = {{"Screen", "display-1.mp4", "On disk"},
        {"Camera", "camera-C.mp4", "Not on disk"}, {"Microphone", "mic.m4a", "On disk"},
        {"Session movie", "session.mp4", "On disk"}};
    // Three tracks were recorded and four rows are expected: the session's own finished movie is
    // listed last, after its tracks.
    EXPECT_EQ(shownTracks(pane), expected);
    const auto rows = pane.trackRows()->findChildren<LibraryTrackRow*>("trackRow");
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[1]->accessibleName(), "Camera track camera-C.mp4, not on disk");
    testing::saveScreenshot(render(page, QSize(1400, 900)), "library-player-tracks");

    a.reload();
    // The row pointers are compared, not their texts. A refresh that finds nothing new has to
    // leave the same widgets in place.
    EXPECT_EQ(pane.trackRows()->findChildren<LibraryTrackRow*>("trackRow"), rows) << "an unchanged refresh keeps the rows";
    testing::writeText(camera, "movie");
    a.reload();
    // The disk is asked again at every refresh. Nothing in the session itself changed between the
    // two reloads, just the presence of this file.
    EXPECT_EQ(shownTracks(pane)[1], (TrackRowText {"Camera", "camera-C.mp4", "On disk"}))
        << "the next refresh sees the file back";

    // Filing moves the session folder; the tracks follow it.
    a.model.nameTake(**sessionTake, /*renaming=*/false);
    a.model.moveNamedTake(a.model.library().folders.front());
    ASSERT_EQ(a.model.message(), "Filed in Demos. The movie moved on disk.");
    a.written();
    ASSERT_NE(a.model.opened()->path, session.string());
    for (const TrackRowText& row : shownTracks(pane))
        EXPECT_EQ(row.state, "On disk") << row;

    // `shown` belongs to the view held from before the filing, so its session take still has the
    // old path. That is why comparing with `session` still picks out a loose take.
    const auto loose = std::find_if(shown.begin(), shown.end(),
        [&session](const LibraryTake* take) { return take->path != session.string(); });
    a.model.openTake(**loose);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pane.trackSection()->isVisible()) << "a take recorded as one movie shows no tracks";
    EXPECT_TRUE(shownTracks(pane).empty());
}

UploadJob job(std::string id, const std::string& path, std::string state)
{
    UploadJob made;
    made.id = std::move(id);
    made.path = path;
    made.state = std::move(state);
    return made;
}

TEST(LibraryPageTests, TheShareSectionListsTheTakesJobsWithCancelAndRevoke)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    LibraryPage page(a.model);
    render(page, QSize(1400, 900));
    a.settle(); // the pass the page's appearance started
    const LibraryTake take = a.model.shown()->front();
    // The four jobs separate the conditions: a failure without a link, a finished share without a
    // video id, a failed job that has both, and a job of another take whose path merely begins
    // with this one.
    UploadJob failed = job("j1", take.path, "failed");
    failed.lastError = "  http 500: service trouble ";
    UploadJob linked = job("j2", take.path, "done");
    linked.shareLink = "https://share.test/v/2";
    UploadJob revocable = job("j3", take.path, "failed");
    revocable.shareLink = "https://share.test/v/3";
    revocable.videoId = "v3";
    UploadJob other = job("j4", take.path + ".other", "queued");
    UploadQueue::save({failed, linked, revocable, other}, studio.shelf.paths.dotOstrel() / "upload-queue.json",
        FileManager::standard());
    // The file is written first and the notice posted after it, because the notice carries nothing
    // and makes the page read the queue file.
    studio.rig.notifications->post("ostrel.upload");
    studio.rig.settle();
    a.model.openTake(take);
    QCoreApplication::processEvents();

    struct Row {
        QString line;
        bool cancel;
        bool revoke;
        bool operator==(const Row&) const = default;
    };
    const auto rows = [&] {
        std::vector<Row> shown;
        for (QWidget* status : page.playerPane()->uploadRows()->findChildren<QWidget*>("uploadStatus")) {
            if (!status->isVisible())
                continue;
            shown.push_back({status->findChild<QLabel*>("uploadLine")->text(),
                status->findChild<KitButton*>("cancelUpload") != nullptr,
                status->findChild<KitButton*>("revokeUpload") != nullptr});
        }
        return shown;
    };
    // A job with a link is listed as shared even though its state is "failed". Cancel is offered
    // on the two failed jobs and not on the finished one. The blanks around the stored error text
    // are dropped.
    EXPECT_EQ(rows(), (std::vector<Row> {{"Upload failed. http 500: service trouble", true, false},
                          {"Shared https://share.test/v/2", false, false},
                          {"Shared https://share.test/v/3", true, true}}))
        << "Revoke only once the job has a video id and a link; another take's job is not listed";
    testing::saveScreenshot(render(page, QSize(1400, 900)), "library-player-share");

    // The first Cancel found belongs to the first row, j1. Afterwards the job is still in the
    // queue with its state changed, so `uploads()` has it while the visible rows leave it out.
    click(page.playerPane()->uploadRows()->findChild<KitButton*>("cancelUpload"));
    QCoreApplication::processEvents();
    EXPECT_EQ(a.model.uploads().front().state, "cancelled") << "read back from the queue file";
    ASSERT_EQ(rows().size(), 2U) << "a cancelled job is not listed";
    EXPECT_EQ(rows().front().line, "Shared https://share.test/v/2");
}

TEST(LibraryPageTests, ACardSaysALinkThatHoldsCalmlyAnUploadUnderWayInAmberAndAFailureInDanger)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    LibraryPage page(a.model);
    render(page, QSize(1400, 900));
    a.settle();
    const LibraryTake take = a.model.shown()->front();
    // A later step failed after the link was made: the card says "Shared <link>".
    UploadJob shared = job("j1", take.path, "failed");
    shared.shareLink = "https://share.test/v/1";
    UploadJob failed = job("j1", take.path, "failed");
    failed.lastError = "http 500";
    const struct {
        const char* label;
        UploadJob job;
        QColor colour;
    } cases[] = {
        {"shared", shared, ZephylTheme::muted()},
        {"uploading", job("j1", take.path, "uploading"), ZephylTheme::amber()},
        {"failed", failed, Paper::danger()},
    };
    // Each turn writes a queue holding one job, replacing the job of the turn before, so every
    // card line found belongs to the case being checked.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        UploadQueue::save({entry.job}, studio.shelf.paths.dotOstrel() / "upload-queue.json", FileManager::standard());
        studio.rig.notifications->post("ostrel.upload");
        studio.rig.settle();
        QCoreApplication::processEvents();
        // The wording comes from the queue's own function, so this test checks where the line
        // appears and in which colour, and does not repeat its text.
        const QString line = QString::fromStdString(UploadQueue::statusLine(entry.job));
        const QLabel* detail = nullptr;
        for (TakeCard* card : page.browse()->grid()->findChildren<TakeCard*>())
            if (const auto* shown = card->findChild<QLabel*>("takeDetail"); shown && shown->text() == line)
                detail = shown;
        ASSERT_NE(detail, nullptr) << line.toStdString();
        EXPECT_EQ(detail->palette().color(QPalette::WindowText), entry.colour);
        testing::saveScreenshot(render(page, QSize(1400, 900)), QStringLiteral("library-card-%1").arg(entry.label));
    }
}

TEST(LibraryPageTests, TheShareSectionSaysADamagedUploadQueueWasKept)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    LibraryPage page(a.model);
    render(page, QSize(1400, 900));
    a.settle(); // the pass the page's appearance started
    const fs::path queue = studio.shelf.paths.dotOstrel() / "upload-queue.json";
    const std::string damaged = R"([{"id": "j1", "path": )";
    testing::writeText(queue, damaged);
    studio.rig.notifications->post("ostrel.upload");
    studio.rig.settle();
    a.model.openTake(a.model.shown()->front());
    QCoreApplication::processEvents();

    NoteLine* problem = page.playerPane()->uploadQueueProblem();
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->text().toStdString(), "upload-queue.json in " + studio.shelf.paths.dotOstrel().string()
            + " is damaged and was not replaced. Sharing and uploads wait until it is mended or moved aside;"
              " recording and the library work as usual.");
    testing::saveScreenshot(render(page, QSize(1400, 900)), "library-player-queue-damaged");
    EXPECT_EQ(testing::readText(queue), damaged);

    // A queue file that is not there counts as readable and empty, so moving the damaged one away
    // is enough to clear the line once the next notice comes.
    fs::remove(queue);
    studio.rig.notifications->post("ostrel.upload");
    studio.rig.settle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(problem->isVisible()) << "a readable queue clears the line";
}

// The page's pass replaces a damaged move log only once its bytes are kept beside it, and says so
// in a notice that every later pass keeps, in this window and in one opened later, until it is
// dismissed; a dismissal holds for that copy at later starts too, and a copy kept later is said.
TEST(LibraryPageTests, ADamagedMoveLogIsKeptBesideTheNewOneAndThePageSaysSoUntilDismissed)
{
    Studio studio;
    const LegacyPaths& paths = studio.shelf.paths;
    // The recording folder is worked out from the stored settings, as it is for the pass, so the
    // damaged log is put where the pass will look for it.
    const fs::path root = paths.recordingFolder(paths.settingsText(FileManager::standard()));
    const std::string damaged = R"({"entries": [{"from": )";
    testing::writeText(root / "take-layout.json", damaged);
    // A take of an older arrangement, which the pass moves into its dated folder.
    testing::writeText(root / "take-2024-03-08-1000.mp4", "movie");
    const std::string said = "take-layout.json in " + root.string()
        + " was damaged: a new move log replaced it, and its bytes are kept as take-layout.json.damaged.";
    // Returns the notice when it is on screen and null when it is absent or merely hidden, so
    // callers can treat both as "not said".
    const auto notice = [](LibraryPage& page) {
        auto* shown = page.findChild<AmberNotice*>("replacedMoveLog");
        return shown && shown->isVisible() ? shown : nullptr;
    };
    Window a(studio.menu, studio.rig, "A");
    LibraryPage page(a.model);
    render(page, QSize(1400, 900));
    a.settle(); // the pass the page's appearance started
    EXPECT_EQ(testing::readText(root / "take-layout.json.damaged"), damaged);
    EXPECT_TRUE(fs::exists(root / "takes/2024/03/08/take-2024-03-08-1000/take-2024-03-08-1000.mp4"));
    EXPECT_EQ(a.model.replacedLogNote(), said);
    // The page has a general note as well. The move log must be missing from it, or the same thing
    // would be told in two places.
    EXPECT_EQ(a.model.pageNote().find("take-layout.json"), std::string::npos) << "said once, in the notice";

    // The passes after it read a sound log, and still say it; so does a page opened later.
    a.reload();
    a.reload();
    render(page, QSize(1400, 900));
    ASSERT_NE(notice(page), nullptr);
    testing::saveScreenshot(render(page, QSize(1400, 900)), "library-move-log-replaced");
    Window later(studio.menu, studio.rig, "B");
    LibraryPage laterPage(later.model);
    render(laterPage, QSize(1400, 900));
    later.settle();
    render(laterPage, QSize(1400, 900));
    EXPECT_NE(notice(laterPage), nullptr);

    click(notice(page)->quietButton());
    EXPECT_EQ(a.model.replacedLogNote(), "");
    render(page, QSize(1400, 900));
    EXPECT_EQ(notice(page), nullptr);
    a.reload();
    EXPECT_EQ(a.model.replacedLogNote(), "") << "the dismissal holds for that copy";
    // A new model on the same home stands for a later start. It has no memory of the click, so the
    // dismissal must have been stored.
    Window next(studio.menu, studio.rig, "C");
    next.appear();
    EXPECT_EQ(next.model.replacedLogNote(), "") << "and for a page of a later start";

    // Another damaged log replaced later keeps other bytes: that copy is said again.
    testing::writeText(root / "take-layout.json", "not a move log");
    testing::writeText(root / "take-2024-03-09-1000.mp4", "movie");
    a.reload();
    EXPECT_EQ(a.model.replacedLogNote(), said);
    EXPECT_EQ(testing::readText(root / "take-layout.json.damaged"), "not a move log");
}

// A take whose file name is not UTF-8 is drawn with those bytes escaped, as the studio shows them
// in ffmpeg's lines, never as replacement characters.
TEST(LibraryPageTests, ATakeNamedWithBytesThatAreNotUTF8ShowsThemEscaped)
{
    Studio studio;
    // The bytes FF and FE do not occur in UTF-8 at all, so decoding the name as it stands would
    // give replacement characters. The escapes end at the hyphen, which is not a hexadecimal
    // digit.
    testing::writeText(studio.shelf.paths.dotOstrel() / "loose-takes" / "bad-\xFF\xFE-name.mp4", "movie");
    Window a(studio.menu, studio.rig, "A");
    LibraryPage page(a.model);
    render(page, QSize(1400, 900));
    a.settle();
    render(page, QSize(1400, 900));
    QStringList titles;
    for (const QLabel* title : page.findChildren<QLabel*>("takeTitle"))
        titles << title->text();
    // The doubled backslashes mean that the title holds the visible characters \xFF\xFE. Exactly
    // one title must have them, and none may contain U+FFFD, the replacement character.
    EXPECT_TRUE(titles.filter(QStringLiteral("bad-\\xFF\\xFE-name")).size() == 1) << titles.join(" | ").toStdString();
    EXPECT_TRUE(titles.filter(QChar(0xFFFD)).isEmpty()) << titles.join(" | ").toStdString();
    testing::saveScreenshot(render(page, QSize(1400, 900)), "library-take-name-not-utf8");
}

TEST(LibraryPageTests, SignInAndShareRefuseAnAddressThatIsNotHttpsOrLoopback)
{
    Studio studio;
    Window a(studio.menu, studio.rig, "A");
    a.appear();
    const LibraryTake take = a.model.shown()->front();
    a.model.openTake(take);
    // A plain http address to a host that is not this machine. Signing in checks it before
    // anything is opened, so the refusal shows in the share note and the workspace records no
    // page.
    a.model.setBaseURL("http://example.test");
    a.model.signInLibrary();
    EXPECT_EQ(a.model.shareNote(), "Enter an https:// address.");
    EXPECT_TRUE(a.workspace.opened().empty()) << "no browser opened";

    // Starts a share and at once asks for another. The first must still be running for the second
    // to be turned away, and the refusal must not end it. Events are handled while waiting, for at
    // most 20 seconds, so that its result can come in.
    const auto share = [&] {
        a.model.shareOpenTake();
        EXPECT_TRUE(a.model.sharing());
        a.model.shareOpenTake();
        EXPECT_EQ(a.model.shareNote(), "A share is already running.");
        EXPECT_TRUE(testing::until([&] {
            QCoreApplication::processEvents();
            return !a.model.sharing();
        }, 20s));
    };
    share();
    EXPECT_EQ(a.model.shareNote(), "a desktop token is required") << "nothing signed in for that address";
    // The token arrives as a notice, as it would after a finished sign-in. With it the share gets
    // past the check for a token and is stopped one step later by the rule on addresses.
    studio.rig.notifications->post("ostrel.sign-in", {{"note", "Signed in."}, {"token", "desk-1"}});
    studio.rig.settle();
    share();
    EXPECT_EQ(a.model.shareNote(), "transport: only https addresses are allowed") << "the token never travels";
    // A refused share leaves nothing behind: no link to watch, no take tied to one and nothing
    // copied to the clipboard.
    EXPECT_EQ(a.model.watchLink(), "");
    EXPECT_EQ(a.model.linkedPath(), "");
    EXPECT_TRUE(a.clipboard.texts().empty());
}

} // namespace
} // namespace ostrel
