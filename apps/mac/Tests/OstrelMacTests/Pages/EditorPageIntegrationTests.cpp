// The editor page on real takes made by ffmpeg in a temporary home: picking, trimming, splitting,
// adding a take to the edit and exporting it, read back with ffprobe.
#include "Pages/Editor/EditorPage.hpp"
#include "Pages/Editor/EditorPageModel.hpp"
#include "Pages/Editor/EditorTakeMenu.hpp"
#include "Pages/PageText.hpp"
#include "Pages/RunningJobs.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/LazyItems.hpp"
#include "Kit/TakeThumbs.hpp"
#include "Editor/TakeTranscript.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "Support/FileManager.hpp"
#include "Speech/SpeechDesk.hpp"
#include "Takes/EditorWatch.hpp"
#include "Takes/TakePaths.hpp"

#include "NoPlainFile.hpp"
#include "ProbedMovie.hpp"
#include "ProcessChildren.hpp"
#include "QtTestApplication.hpp"
#include "QtWait.hpp"
#include "StudioRig.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"
#include "UnreadableMovie.hpp"
#include "Wait.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>

namespace ostrel {
namespace {

using testing::TestHome;

// reload()'s whole-library pass runs off the main thread: this waits until its results are shown.
void reloaded(EditorPageModel& model)
{
    // reload() returns before the takes are listed, so state().takes must not be read until this
    // wait is over. A pass that takes longer than ten seconds is a nonfatal failure: the calling
    // test goes on with whatever list the model has.
    model.reload();
    EXPECT_TRUE(testing::untilHandled([&model] { return !model.reloading(); }, std::chrono::seconds(10)));
}

// Takes are put here before a model made on TestHome::path() reads them. A reload may move a take
// into a folder of its own, so after reloaded() the tests build their paths from the url that
// onlyTake() gives, not from this folder.
std::filesystem::path recordingFolder()
{
    return TestHome::path() / ".ostrel";
}

// For a look by eye: the widget's picture under OSTREL_SHOTS_DIR, when that is set.
void keepShot(QWidget& widget, const char* name)
{
    // Widgets added to a shown page show once the event loop has run.
    QCoreApplication::processEvents();
    // processEvents() does not carry out deleteLater() requests, so they are sent by hand. Without
    // this, rows or labels that are already replaced could still stand in the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (const char* folder = std::getenv("OSTREL_SHOTS_DIR"))
        widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// Looks in the list of the model's last finished reload, so it must follow reloaded() or a like
// wait. The first take with that stem is handed back by value, which keeps it usable after later
// reloads. If there is none, the test is marked failed but runs on with an empty TakeFile.
TakeFile onlyTake(const EditorPageModel& model, const std::string& stem)
{
    for (const auto& take : model.state().takes) {
        if (take.url.stem() == stem)
            return take;
    }
    ADD_FAILURE() << "no take " << stem;
    return {};
}

// Sets the id and the end and leaves the other fields at their defaults. With wholeClip(10000),
// pickClip() then fills the trim fields with "0" and "10000".
EditorStage::Span wholeClip(std::uint64_t endMs)
{
    EditorStage::Span span;
    span.id = "clip-1";
    span.endMs = endMs;
    return span;
}

// One take goes through a whole session, and the steps lean on each other: the trim to 2000–8000
// decides which playhead positions can be split, and the stored transcript is what the captions
// are made from. A step moved or taken out changes what the later checks mean.
TEST(EditorPage, PicksATakeTrimsItAndRefusesBadFields)
{
    testing::makeTake(recordingFolder() / "lesson.mp4", 10, 320, 180);
    EditorPageModel model(TestHome::path(), FileManager::standard());
    EditorPage page(model);
    page.resize(1100, 700);
    reloaded(model);
    ASSERT_EQ(model.state().takes.size(), 1u);
    // Being the only take in the library does not make it picked. Until a pick, the menu button
    // asks for one and Export stays off.
    EXPECT_FALSE(model.state().selected);
    EXPECT_TRUE(page.findChild<KitButton*>("editorTakeMenu")->text() == "Pick a take");
    EXPECT_FALSE(page.findChild<KitButton*>("editorExport")->isEnabled());

    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    keepShot(page, "editor-picker");
    const TakeFile take = onlyTake(model, "lesson");
    // The take menu lists the take and picks it with the keyboard, closing as it does.
    QTest::mouseClick(page.findChild<KitButton*>("editorTakeMenu"), Qt::LeftButton);
    // The cast gives null when no popup is open or when it is some other widget, so the check
    // below has to come before the menu is used.
    auto* menu = qobject_cast<EditorTakeMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The item and its focus may come after the popup opens. Return is sent only once the item has
    // the focus, as the key would otherwise have nothing to pick.
    ASSERT_TRUE(testing::untilHandled([&] { return menu->items().size() == 1 && menu->items().front()->hasFocus(); },
        std::chrono::seconds(5)));
    EXPECT_EQ(menu->items().front()->text().toStdString(), "lesson.mp4");
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_FALSE(menu->isVisible());
    ASSERT_EQ(model.state().selected, take.url);
    // The take was made 10 seconds long, which is 10000 ms; a read length from 9960 to 10040
    // passes, as a movie file need not last exactly the time asked for.
    EXPECT_NEAR(static_cast<double>(model.state().peek.durationMs), 10000, 40);
    // The watch lists normalised path strings, so the url is normalised in the same way before it
    // is looked up.
    EXPECT_EQ(EditorWatch::shared().paths().count(take.url.lexically_normal().string()), 1u) << "the open take is held";

    model.pickClip(wholeClip(10000));
    EXPECT_EQ(model.state().trimStart, "0");
    EXPECT_EQ(model.state().trimEnd, "10000");

    // The numbers go in through the fields and the button here, so the path from the widgets to
    // the model is covered too. The bad values further down go straight to setTrim().
    page.findChild<KitField*>("trimStart")->setText("2000");
    page.findChild<KitField*>("trimEnd")->setText("8000");
    QTest::mouseClick(page.findChild<KitButton*>("cutTrim"), Qt::LeftButton);
    keepShot(page, "editor-inspector");
    // The edit is stored beside the take under its stem: lesson.mp4 gets lesson.editor.json. The
    // folder is taken from the listed take, as it may no longer be the one the movie was made in.
    const auto editorFile = take.url.parent_path() / (take.url.stem().string() + ".editor.json");
    ASSERT_TRUE(std::filesystem::exists(editorFile)) << model.state().message;
    const std::string trimmed = testing::readText(editorFile);
    EXPECT_NE(trimmed.find("2000"), std::string::npos);
    EXPECT_NE(trimmed.find("8000"), std::string::npos);

    // A space, a decimal point, no text and a minus sign are each refused as a start, although the
    // end, 8000, is good. The file is compared with its text after the good trim, so a write of
    // other content would show.
    for (const char* field : {"1 200", "1.5", "", "-5"}) {
        SCOPED_TRACE(field);
        model.setTrim(field, "8000");
        model.trim();
        EXPECT_EQ(model.state().message, "that take is not on disk");
        EXPECT_EQ(testing::readText(editorFile), trimmed) << "nothing is sent";
    }

    // After the trim to 2000–8000, a playhead at 2000 stands on the clip's first edge. An edge
    // does not count as inside, since a cut there would leave one part with no length. 5000 lies
    // between the edges and is accepted.
    model.setClock(2000, false);
    model.split();
    EXPECT_EQ(model.state().message, "the playhead is not inside a clip");
    model.setClock(5000, false);
    model.split();
    EXPECT_NE(model.state().message, "the playhead is not inside a clip");

    // Captions from a stored transcript, then one line edited.
    TakeEditor::storeTranscript(take.url, TranscriptStatus{"ready", "", {{500, 1500, "Hello there"}, {1600, 2600, "general"}}},
        FileManager::standard());
    // The page shows the stored words at its next reload; only then does Add captions use them.
    reloaded(model);
    model.addCaptions();
    const std::string added = model.state().message;
    // rfind() with position 0 can match at the start alone, so this asks whether the message
    // begins with "Added ". The number of lines that follows is left open.
    EXPECT_EQ(added.rfind("Added ", 0), 0u) << added;
    EXPECT_NE(added.find(" caption lines."), std::string::npos);
    // The second call on the same transcript reports a refresh instead of another adding.
    model.addCaptions();
    EXPECT_EQ(model.state().message.rfind("Refreshed ", 0), 0u) << model.state().message;
    EXPECT_NE(model.state().message.find(" caption lines from the transcript."), std::string::npos);
    ASSERT_FALSE(model.state().takeLines.empty());
    ASSERT_FALSE(model.state().takeLines[0].empty());
    model.pickCaption(LinePick{take.url, 0}, "Hello again");
    model.saveCaption();
    EXPECT_EQ(model.state().message, "Saved the line.");
    // Saving also ends the pick of the line; the edited text does not stay open for another save.
    EXPECT_FALSE(model.state().captionPick);

    // Closing gives back the hold checked after the pick. The watch is shared by the whole
    // process, and this page held the one path in it, so it has to be empty now.
    model.closeTake();
    EXPECT_FALSE(model.state().selected);
    EXPECT_TRUE(EditorWatch::shared().paths().empty());
}

// The top bar's take menu, opened before the library is read, says so and lists the takes once
// they are; only a library read empty says it has none.
TEST(EditorPage, TheTakeMenuSaysTheTakesAreBeingReadUntilTheyAre)
{
    testing::makeTake(recordingFolder() / "lesson.mp4", 2, 320, 180);
    EditorPageModel model(TestHome::path(), FileManager::standard());
    EditorPage page(model);
    page.resize(1100, 700);
    page.show();
    const auto openMenu = [](EditorPage& shown) {
        QTest::mouseClick(shown.findChild<KitButton*>("editorTakeMenu"), Qt::LeftButton);
        return qobject_cast<EditorTakeMenu*>(QApplication::activePopupWidget());
    };
    // There is no reloaded() and no wait for the window before this, so that the menu opens while
    // the takes are still unread. A wait here could let the list arrive first, and the "Reading"
    // line would never be seen.
    EditorTakeMenu* menu = openMenu(page);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->listsNoTake());
    EXPECT_EQ(menu->emptyLine()->text().toStdString(), "Reading the takes…");
    EXPECT_FALSE(menu->emptyLine()->isEnabled());
    keepShot(*menu, "editor-take-menu-reading");
    // The menu is not opened again: the one already on screen has to take up the list when the
    // pass is done.
    EXPECT_TRUE(testing::untilHandled([&] { return menu->items().size() == 1; }, std::chrono::seconds(10)))
        << "the open menu lists the take once it is read";
    EXPECT_FALSE(menu->emptyLine()->isVisible());
    EXPECT_EQ(menu->items().front()->text().toStdString(), "lesson.mp4");
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(model.state().selected) << "Escape picks nothing";
    page.hide();

    // The folder is made but left bare, without even an .ostrel folder inside. Such a home has to
    // be read as a library with no takes and not stay at "Reading the takes…".
    const std::filesystem::path emptyHome = TestHome::path() / "empty";
    std::filesystem::create_directories(emptyHome);
    EditorPageModel emptyModel(emptyHome, FileManager::standard());
    EditorPage emptyPage(emptyModel);
    emptyPage.resize(1100, 700);
    emptyPage.show();
    menu = openMenu(emptyPage);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->listsNoTake());
    // The same line is there from the start with other words, so the wait is for its text to
    // change and not for it to appear.
    EXPECT_TRUE(testing::untilHandled([&] { return menu->emptyLine()->text() == QStringLiteral("No takes"); },
        std::chrono::seconds(10))) << "the open menu says there are none once the library is read empty";
    ASSERT_TRUE(emptyModel.state().takes.empty());
    EXPECT_FALSE(menu->emptyLine()->isEnabled());
    menu->close();
}

// A long list of takes: the picker makes the rows in view only, a length read changes its own row,
// and a reload that finds the same takes keeps the rows.
TEST(EditorPage, ThePickerMakesOnlyTheRowsInViewAndKeepsThemAcrossReloads)
{
    // The stems run from take-1000 to take-1299, so no two takes share a name, and a row or a menu
    // item can be told by its text.
    constexpr int takes = 300;
    for (int index = 0; index < takes; ++index)
        (void)testing::fakeTake(".ostrel/take-" + std::to_string(1000 + index) + ".mp4");
    EditorPageModel model(TestHome::path(), FileManager::standard());
    EditorPage page(model);
    page.resize(1100, 700);
    reloaded(model);
    ASSERT_EQ(model.state().takes.size(), static_cast<std::size_t>(takes));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto* rows = page.findChild<QWidget*>("editorPicker")->findChild<LazyItems*>();
    ASSERT_NE(rows, nullptr);
    // Reads for the thumbnails may still change rows. The rows are noted down after those reads
    // are done, so that the comparison after the reload sees the effect of the reload alone.
    ASSERT_TRUE(testing::untilHandled([&] { return !rows->made().empty() && TakeThumbs::shared().pendingReads() == 0; },
        std::chrono::seconds(10)));
    // Rows given up with deleteLater() are still children until this is sent, and findChildren()
    // below would count them as piled up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::vector<QWidget*> made = rows->made();
    EXPECT_LT(made.size(), 40U) << "only the rows in view and a few ahead";
    EXPECT_EQ(static_cast<std::size_t>(rows->findChildren<KitButton*>("takeRow").size()), made.size())
        << "no rows piled up behind the ones shown";
    reloaded(model);
    // The vectors hold pointers, so equality means the very same widgets in the same order, not
    // new rows that look alike.
    EXPECT_EQ(rows->made(), made) << "the same takes keep their rows";

    // The take menu too holds the items in view only, and the arrow keys walk past the first dozen.
    QTest::mouseClick(page.findChild<KitButton*>("editorTakeMenu"), Qt::LeftButton);
    auto* menu = qobject_cast<EditorTakeMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(testing::untilHandled([&] { return !menu->items().empty() && menu->items().front()->hasFocus(); },
        std::chrono::seconds(5)));
    EXPECT_LT(menu->items().size(), 40U);
    // The first item has the focus when the menu opens, so the first Down leads to takes[1] and
    // the twentieth to takes[20]. Each step waits for the focus to arrive before the next key,
    // because the item may have to be made first.
    for (int step = 0; step < 20; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        const QString wanted = pageText(model.state().takes[static_cast<std::size_t>(step + 1)].name());
        ASSERT_TRUE(testing::untilHandled([&] {
            auto* focused = qobject_cast<KitButton*>(QApplication::focusWidget());
            return focused && focused->text() == wanted;
        }, std::chrono::seconds(5))) << "down " << step + 1;
    }
    keepShot(*menu, "editor-take-menu-of-300");
    // Index 20 is where the twenty steps ended. The path is copied before Return, so the pick is
    // compared with what was in the list while the menu was open.
    const std::filesystem::path twentyFirst = model.state().takes[20].url;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(model.state().selected, twentyFirst);
}

// Each case puts JSON that breaks off early into one side file and checks two things: the page
// keeps naming that file, and its text is never replaced, whatever is done with the take. The
// first movie is still in the library when the second case runs, so the take is looked up by its
// stem.
TEST(EditorPage, SaysWhichSideFileIsDamagedAndKeepsIt)
{
    struct Case {
        const char* stem;
        const char* side; // the side file's ending after the stem and a dot
        std::string text;
    };
    const std::vector<Case> cases = {
        {"broken-timeline", "timeline.json", "{ \"events\": ["},
        {"broken-editor", "editor.json", "[1, 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        const auto movie = recordingFolder() / (std::string(c.stem) + ".mp4");
        testing::makeTake(movie, 2, 320, 180);
        testing::writeText(TakePaths::sibling(movie, c.side), c.text);
        EditorPageModel model(TestHome::path(), FileManager::standard());
        EditorPage page(model);
        page.resize(1100, 700);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        reloaded(model);
        // The take may have moved into a folder of its own, its side files with it.
        const TakeFile take = onlyTake(model, c.stem);
        const auto side = TakePaths::sibling(take.url, c.side);
        ASSERT_TRUE(std::filesystem::exists(side));
        model.pick(take);
        // The file is named without its folder. For the first case the words are
        // "broken-timeline.timeline.json is damaged and was not replaced".
        const std::string message = side.filename().string() + " is damaged and was not replaced";
        EXPECT_EQ(model.state().message, message);
        auto* shown = page.findChild<QLabel*>("editorDamage");
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->text().toStdString(), message);
        // Where the clicks would be counted, the timeline file's damage is said again.
        auto* clicks = page.findChild<QLabel*>("clicksDamaged");
        ASSERT_NE(clicks, nullptr);
        // Clicks are counted from the timeline file, so their label speaks in that case alone.
        // With a damaged editor file it has to be hidden and also empty, so that no old text waits
        // in it.
        const bool timeline = std::string(c.side) == "timeline.json";
        EXPECT_EQ(clicks->isVisible(), timeline);
        EXPECT_EQ(clicks->text().toStdString(), timeline ? message : std::string());
        keepShot(page, (std::string("editor-") + c.stem).c_str());
        // 1000 ms is the middle of the two-second take, so the split is a real try at changing the
        // edit. The damage line has its own label and must outlast both the split's message and a
        // new pass over the library.
        model.setClock(1000, false);
        model.split();
        reloaded(model);
        EXPECT_TRUE(shown->isVisible()) << "still said after another message";
        EXPECT_EQ(shown->text().toStdString(), message);
        model.closeTake();
        // Read after the take is closed, so a write made at closing would be noticed as well.
        EXPECT_EQ(testing::readText(side), c.text) << "the damaged file is kept as it was";
    }
}

// A take's click list that is no plain file is named as such where the clicks would be counted,
// and left standing however the take is then edited.
TEST(EditorPage, SaysWhichSideFileIsNoPlainFileAndLeavesIt)
{
    const auto movie = recordingFolder() / "planted.mp4";
    testing::makeTake(movie, 2, 320, 180);
    EditorPageModel model(TestHome::path(), FileManager::standard());
    EditorPage page(model);
    page.resize(1100, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    reloaded(model);
    // The take may have moved into a folder of its own.
    const TakeFile take = onlyTake(model, "planted");
    const auto side = TakePaths::sibling(take.url, "timeline.json");
    // One page serves all the kinds. The entry is planted before pick(), which has to notice it,
    // and the take is closed at the end of each turn so that the next turn picks it afresh.
    for (const testing::NoPlainFile kind : testing::noPlainFiles) {
        SCOPED_TRACE(testing::label(kind));
        const testing::PlantedEntries planted(kind, {side});
        model.pick(take);
        auto* clicks = page.findChild<QLabel*>("clicksDamaged");
        ASSERT_NE(clicks, nullptr);
        EXPECT_TRUE(clicks->isVisible());
        EXPECT_EQ(clicks->text().toStdString(), side.filename().string() + " is not a plain file and was left as it is");
        // The split falls inside the two-second take, and the reload and the closing follow it.
        // Only after all three is the planted entry checked, so that none of them may have
        // replaced it.
        model.setClock(1000, false);
        model.split();
        reloaded(model);
        model.closeTake();
        EXPECT_TRUE(planted.standAsPlanted());
    }
}

// A take whose movie cannot be played (a named pipe, a link to /dev/zero, 0 bytes, cut inside its
// index, wherever the index lies) is picked at once, the page names the movie (and refuses a cut
// one's export in the same words), and the movie is left as it is.
TEST(EditorPage, NamesATakeMovieThatCannotBeReadAndLeavesIt)
{
    const auto movie = recordingFolder() / "unplayable.mp4";
    testing::makeTake(movie, 2, 320, 180);
    for (const testing::UnreadableMovie kind : testing::unreadableMovies) {
        SCOPED_TRACE(testing::label(kind));
        // A page of its own for each, so that no line is left from the one before.
        EditorPageModel model(TestHome::path(), FileManager::standard());
        EditorPage page(model);
        page.resize(1100, 700);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        reloaded(model);
        const TakeFile take = onlyTake(model, "unplayable");
        // The library is read while the take can still be listed in the ordinary way; the movie is
        // then swapped, so it is the pick that has to cope with it.
        const testing::PlantedMovie planted(kind, take.url);
        {
            // The block ends the watch as soon as the pick is over. What follows must not count as
            // the pick waiting on the pipe.
            const testing::PipeWatch watch(take.url);
            model.pick(take);
            EXPECT_FALSE(watch.freed()) << "the pick waited on the pipe";
        }
        // The export further down is tried for the cut movies alone: a pipe and a link are not
        // plain files, and the movie of 0 bytes is left out by its kind.
        const bool plain = testing::isPlainFile(kind);
        const std::string said = testing::namedAs(kind, take.url);
        EXPECT_EQ(model.state().message, said);
        // The line may be cut short to fit; its whole text is its tool tip.
        auto* message = page.findChild<QWidget*>("editorMessage");
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisible());
        EXPECT_EQ(message->toolTip().toStdString(), said);
        // A cut movie's header may still give it a length, so Export gets as far as the movie
        // itself: it is refused in the same words, beside the button, with nothing written.
        if (plain && kind != testing::UnreadableMovie::empty) {
            auto* exportButton = page.findChild<QAbstractButton*>("editorExport");
            ASSERT_NE(exportButton, nullptr);
            QSignalSpy finished(&model, &EditorPageModel::exportFinished);
            QTest::mouseClick(exportButton, Qt::LeftButton);
            ASSERT_TRUE(finished.wait(60000));
            EXPECT_EQ(model.state().exportFailure, said);
            auto* failure = page.findChild<QLabel*>("editorExportFailure");
            ASSERT_NE(failure, nullptr);
            EXPECT_TRUE(failure->isVisible());
            // An export is named after the take's stem with "-export.mp4" added and lies beside
            // the movie, so this is where a refused one would have left its file.
            EXPECT_FALSE(std::filesystem::exists(take.url.parent_path() / "unplayable-export.mp4"));
        }
        model.closeTake();
        EXPECT_TRUE(planted.standsAsPlanted());
    }
}

TEST(EditorPage, AddsATakeToTheEditAndExportsBoth)
{
    // In this mode the added take plays after the first one, which the 20 seconds at the end
    // depend on. Without the file the default would put it on a new layer at the playhead.
    testing::writeText(TestHome::path() / ".ostrel" / "editor-mode.txt", "sequence");
    testing::makeTake(recordingFolder() / "first.mp4", 10, 640, 360);
    testing::makeTake(recordingFolder() / "second.mp4", 10, 640, 360);
    EditorPageModel model(TestHome::path(), FileManager::standard());
    EditorPage page(model);
    reloaded(model);
    const TakeFile first = onlyTake(model, "first");
    const TakeFile second = onlyTake(model, "second");
    model.pick(first);
    EXPECT_EQ(model.addTakeTitle(), "Add take");
    EXPECT_EQ(model.addTakeLine().rfind("It plays after the last take.", 0), 0u);

    page.resize(1100, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    model.setPickingTake(true);
    ASSERT_TRUE(page.addTakeSheet()->isVisible());
    keepShot(*page.addTakeSheet(), "editor-sheet");
    // The take being edited is not offered. With two takes in the library the second one is left,
    // and once that is added the list is empty.
    ASSERT_EQ(model.addableTakes(), std::vector<TakeFile>{second});
    model.addTake(second);
    EXPECT_FALSE(page.addTakeSheet()->isVisible());
    EXPECT_EQ(model.state().message, "Added " + second.name() + ". The edit has 2 takes.");
    EXPECT_EQ(page.findChild<KitButton*>("editorAddTake")->text(), "Add take · 2");
    EXPECT_TRUE(model.composed());
    EXPECT_TRUE(model.addableTakes().empty());
    keepShot(page, "editor-sequence");

    // The spy is connected before the export starts, so no exportFinished can slip by. Its wait()
    // runs the event loop, which also lets the page show the outcome.
    QSignalSpy finished(&model, &EditorPageModel::exportFinished);
    model.exportCut();
    // exportCut() returns while the export is still running, so the message and the exporting flag
    // can be checked before ffmpeg is done.
    EXPECT_EQ(model.state().message, "Exporting 2 takes.");
    EXPECT_TRUE(model.state().exporting);
    // Both the page and the export hold the take at this point, yet its path is listed once. The
    // count therefore cannot tell one hold from two.
    EXPECT_EQ(EditorWatch::shared().paths().count(first.url.lexically_normal().string()), 1u);
    // A second call while one runs is turned away with a message and starts nothing; the first
    // export goes on and gives the outcome awaited below.
    model.exportCut();
    EXPECT_EQ(model.state().message, "An export is already running.");
    ASSERT_TRUE(finished.wait(120000));
    const auto output = first.url.parent_path() / "first-export.mp4";
    EXPECT_EQ(model.state().message, "Exported 2 takes to first-export.mp4.");
    EXPECT_FALSE(model.state().exporting);
    auto* done = page.findChild<QLabel*>("editorExportDone");
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->isVisible()) << "the outcome stands beside the Export button";
    EXPECT_EQ(done->text(), "Exported 2 takes to first-export.mp4.");
    EXPECT_TRUE(page.findChild<QLabel*>("editorExportFailure")->isHidden());
    keepShot(page, "editor-exported");
    // Two takes of 10 seconds, one after the other, give 20. The margin is one frame at 30 frames
    // a second plus a millisecond, about 0.034 s, so an overlap or a gap of two frames would fail.
    EXPECT_NEAR(testing::streamSeconds(output, "video"), 20.0, 1.0 / 30 + 1e-3);
    // The open take stays held by the page's other token; the export's own hold is gone.
    EXPECT_EQ(EditorWatch::shared().paths().size(), 1u);
}

TEST(EditorPage, CancelEndsAnExportWhoseFfmpegHangsAndTheFailureShowsBesideExport)
{
    // FFMPEG_PATH names an ffmpeg that hangs once started, with a helper that ignores SIGTERM and
    // holds its pipes; the real ffprobe beside it plans.
    const auto bin = TestHome::path() / "bin";
    testing::writeStubbornProgram(bin / "ffmpeg");
    std::filesystem::create_symlink("/usr/bin/ffprobe", bin / "ffprobe");
    const std::string ffmpeg = (bin / "ffmpeg").string();
    ::setenv("FFMPEG_PATH", ffmpeg.c_str(), 1);
    testing::makeTake(recordingFolder() / "stuck.mp4", 2, 640, 360);
    EditorPageModel model(TestHome::path(), FileManager::standard());
    EditorPage page(model);
    reloaded(model);
    model.pick(onlyTake(model, "stuck"));
    page.resize(1100, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto* cancel = page.findChild<KitButton*>("editorCancelExport");
    auto* failure = page.findChild<QLabel*>("editorExportFailure");
    ASSERT_TRUE(cancel && failure);
    // isHidden() looks at the widget's own flag, whatever its parents do, so it tells whether the
    // page itself put the button away.
    EXPECT_TRUE(cancel->isHidden());

    QSignalSpy finished(&model, &EditorPageModel::exportFinished);
    page.findChild<KitButton*>("editorExport")->click();
    // The pid file shows that the hanging ffmpeg has really started. A cancel sent earlier could
    // end the export before there was a process to stop. The wait keeps the event loop running,
    // which the export may need to get this far.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(ffmpeg + ".pid"); }, 30000)) << model.state().message;
    EXPECT_FALSE(cancel->isHidden());
    const auto hung = static_cast<pid_t>(std::stol(testing::readText(ffmpeg + ".pid")));
    const auto clicked = std::chrono::steady_clock::now();
    cancel->click();
    // There are two limits: five seconds keeps the test from hanging if Cancel does nothing, and
    // the check below asks for less than one second. The measured time is recorded with the test's
    // result.
    ASSERT_TRUE(finished.wait(5000)) << "Cancel did not end the export";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clicked);
    ::testing::Test::RecordProperty("cancel_ms", static_cast<int>(took.count()));
    EXPECT_LT(took, std::chrono::seconds(1));
    ::unsetenv("FFMPEG_PATH");

    EXPECT_EQ(model.state().message, "Export cancelled.");
    EXPECT_EQ(failure->text(), QStringLiteral("Export cancelled."));
    EXPECT_FALSE(failure->isHidden());
    EXPECT_TRUE(cancel->isHidden());
    EXPECT_TRUE(page.findChild<QLabel*>("editorExportDone")->isHidden()) << "no success beside a failure";
    // The whole process group is asked about, not just the one pid, because the helper ignores
    // SIGTERM and could outlive the ffmpeg that started it.
    EXPECT_TRUE(testing::until([&] { return testing::groupMembers(hung).empty(); }, std::chrono::seconds(5)))
        << "the hung ffmpeg or its helper lives on";
    for (const auto& entry : std::filesystem::directory_iterator(recordingFolder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".zephyl-export")) << entry.path();
    keepShot(page, "editor-export-cancelled");
}

// The page is shown and hidden twice, with a preview height of 500 and then 360, and the things it
// shows are changed while it is away. The second turn is what proves that the work is done at each
// showing and not just when the page is made.
TEST(EditorPage, EachShowingClearsNothingToRecoverReloadsTheCatalogAndHidingLetsGoOfTheTake)
{
    testing::makeTake(recordingFolder() / "lesson.mp4", 2, 320, 180);
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    EditorPageModel model(TestHome::path(), FileManager::standard());
    model.attachRecovery(menu.recovery());
    EditorPage page(model);
    page.resize(1100, 700);
    reloaded(model);
    const std::string take = onlyTake(model, "lesson").url.lexically_normal().string();
    const auto previewFile = recordingFolder() / "editor-preview.json";
    // Gives 1 while something holds the take and 0 when nothing does.
    const auto holds = [&take] { return EditorWatch::shared().paths().count(take); };

    for (const int px : {500, 360}) {
        SCOPED_TRACE(px);
        // Written while the page was away: a preset from another window, a stale recovery word, a
        // preview height.
        (void)StudioPresetEdit::add(LegacyPaths {SourceBoard::defaultHome()}, "Desk " + std::to_string(px), StudioLayout::pip,
            false, {}, "", {}, {}, std::nullopt, FileManager::standard());
        menu.recovery().setMessage(std::string(LibraryRecoveryBanner::nothingToRecover));
        testing::writeText(previewFile, "{\"px\": " + std::to_string(px) + "}");
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        EXPECT_EQ(menu.recovery().message(), "");
        // Each turn adds one preset, "Desk 500" and then "Desk 360", so the menu has to know one
        // and then two. The menu was made before either was stored, so a catalog read just once
        // would fall short.
        EXPECT_EQ(menu.presets().presets().size(), px == 500 ? 1u : 2u) << "the catalog is read again";
        EXPECT_EQ(model.state().previewPx, px);
        // If the take is still selected from the turn before, no pick is made, and the hold
        // checked next has to come from the showing itself.
        if (!model.state().selected)
            model.pick(onlyTake(model, "lesson"));
        EXPECT_EQ(holds(), 1u) << "the open take counts as open";
        page.hide();
        EXPECT_EQ(holds(), 0u) << "a hidden page holds no take";
    }
}

// A page closed in the middle of an export (its window closed): closing returns at once, the
// export runs on to its end, whole, and its outcome waits for another window's page; the export's
// hold on the take ends with it. The quit ends such an export as Cancel does, so no half-written
// file is left.
TEST(EditorPage, ClosingDuringAnExportWaitsForNoFfmpegAndOnlyTheQuitEndsTheExport)
{
    const auto slow = TestHome::path() / "bin" / "ffmpeg";
    // The script notes its arguments in ffmpeg.log beside itself, and sleeps three seconds only
    // when one of them holds ".zephyl-export-", the name an export writes to. Other calls are not
    // slowed. exec then puts the real ffmpeg from PATH in the script's place, so the export still
    // gives a movie that can be played.
    testing::writeText(slow, "#!/bin/sh\necho \"$*\" >> \"$0.log\"\ncase \"$*\" in *.zephyl-export-*) sleep 3 ;; esac\nexec ffmpeg \"$@\"\n");
    std::filesystem::permissions(slow, std::filesystem::perms::owner_all);
    for (const bool quits : {false, true}) {
        const std::string stem = quits ? "quit-lesson" : "closed-lesson";
        SCOPED_TRACE(stem);
        testing::makeTake(recordingFolder() / (stem + ".mp4"), 2, 320, 180);
        ::setenv("FFMPEG_PATH", slow.c_str(), 1);
        // Held by pointer so that it can be destroyed in the middle of the export.
        auto model = std::make_unique<EditorPageModel>(TestHome::path(), FileManager::standard());
        reloaded(*model);
        const TakeFile lesson = onlyTake(*model, stem);
        const std::string take = lesson.url.lexically_normal().string();
        const auto holds = [&take] { return EditorWatch::shared().paths().count(take); };
        model->pick(lesson);
        model->exportCut();
        ::unsetenv("FFMPEG_PATH");
        ASSERT_TRUE(model->state().exporting) << model->state().message;
        EXPECT_EQ(holds(), 1u);

        const auto closing = std::chrono::steady_clock::now();
        model.reset();
        // The export sleeps three seconds before it even starts to encode, so a close that waited
        // for it could not stay under one second.
        EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(1)) << "closing waited for ffmpeg";
        if (quits)
            RunningJobs::shared().stopAll();
        // The model is gone, so a hold that remains is the export's own. It must be let go of
        // after success and after the quit alike.
        ASSERT_TRUE(QTest::qWaitFor([&] { return holds() == 0; }, 60000)) << "the export's hold ends with the export";
        std::vector<RunningJobs::Outcome> said;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // Outcomes are kept for the whole process, so the filter on the take's url makes sure
            // that the one read belongs to this turn.
            said = RunningJobs::shared().take([&](const RunningJobs::Outcome& outcome) { return outcome.take == lesson.url; });
            return !said.empty();
        }, 60000)) << "the export's outcome waits for another page";
        const std::filesystem::path exported = lesson.url.parent_path() / (stem + "-export.mp4");
        if (quits) {
            EXPECT_EQ(said.front().said, TakeExport::cancelledSentence);
            // The search for "export" finds the finished name as well as the hidden one that is
            // written first. The stem "quit-lesson" does not contain the word, so the take's own
            // files do not trip it.
            for (const auto& entry : std::filesystem::directory_iterator(lesson.url.parent_path()))
                EXPECT_EQ(entry.path().filename().string().find("export"), std::string::npos) << "left behind: " << entry.path();
        } else {
            EXPECT_EQ(said.front().said, "Exported " + exported.filename().string() + ".");
            const auto probed = testing::probe(exported);
            ASSERT_TRUE(probed) << "ffprobe reads the export";
            EXPECT_NEAR(probed->duration, 2.0, 0.2);
        }
    }
    // FFMPEG_PATH was unset right after each export was started. The log shows that the slow
    // script was used all the same, without which the timing above would prove nothing.
    const std::string calls = testing::readText(slow.string() + ".log");
    EXPECT_NE(calls.find(".zephyl-export-"), std::string::npos) << "the export ran the slow ffmpeg: " << calls;
}

// The speech helper stands in as a script: it takes two seconds, then hands back two words.
void fakeSpeechHelper()
{
    const auto words = TestHome::path() / "words.json";
    // The two words lie 0.1 s apart, from 0.5 to 0.6, and come as separate segments. The
    // transcript column is expected to join them into one line, "Hello world".
    testing::writeText(words, R"({"segments": [{"start": 0.25, "end": 0.5, "text": "Hello"}, {"start": 0.6, "end": 0.9, "text": "world"}]})");
    const auto helper = TestHome::path() / "bin" / "zephyl-parakeet";
    // The loop walks through all the arguments and keeps the one after --output; the others are
    // ignored. The sleep gives the tests time to see a transcription that is still running.
    testing::writeText(helper, "#!/bin/sh\nout=\"\"\nwhile [ $# -gt 0 ]; do\n  case \"$1\" in --output) out=\"$2\"; shift ;; esac\n"
                               "  shift\ndone\nsleep 2\ncp \"" + words.string() + "\" \"$out\"\n");
    std::filesystem::permissions(helper, std::filesystem::perms::owner_all);
    const auto model = TestHome::path() / "model";
    // The files hold a single letter, as the script never opens them.
    for (const char* file : {"encoder.int8.onnx", "decoder.int8.onnx", "joiner.int8.onnx", "tokens.txt"})
        testing::writeText(model / file, "x");
    ::setenv("OSTREL_PARAKEET_BIN", helper.c_str(), 1);
    ::setenv("OSTREL_PARAKEET_MODEL", model.c_str(), 1);
}

// Shows the page in a window of its own, once its showing's pass has listed the takes.
void showListed(EditorPage& page, const EditorPageModel& model)
{
    // There is no call of reload(): showing the page starts the pass. An ASSERT that fails here
    // leaves this function alone, which is why the callers wrap it in ASSERT_NO_FATAL_FAILURE.
    page.resize(1280, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.reloading(); }, 10000)) << "the showing's pass lists the takes";
}

TEST(EditorPage, TranscribesOnThisMachineWithTheCardCountingSeconds)
{
    fakeSpeechHelper();
    testing::makeTake(recordingFolder() / "spoken.mp4", 2, 320, 180);
    EditorPageModel model(TestHome::path(), FileManager::standard());
    EditorPage page(model);
    ASSERT_NO_FATAL_FAILURE(showListed(page, model));
    model.pick(onlyTake(model, "spoken"));
    page.findChild<KitButton*>("editorTranscribe")->click();
    EXPECT_EQ(model.state().message, "Transcribing on this computer.");
    // Both buttons are off while the words are being read: a second transcription cannot be
    // started, and captions cannot be made from a transcript that is not there yet.
    EXPECT_FALSE(page.findChild<KitButton*>("editorTranscribe")->isEnabled());
    EXPECT_FALSE(page.findChild<QAbstractButton*>("addCaptions")->isEnabled());
    auto* elapsed = page.findChild<QLabel*>("transcribeElapsed");
    ASSERT_TRUE(elapsed);
    // The helper sleeps for two seconds, so "0:01" can be seen from about the first second until
    // it ends. The wait has to run the event loop for the label to move on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return elapsed->text() == "Transcribing on this computer · 0:01"; }, 5000))
        << elapsed->text().toStdString();
    keepShot(page, "editor-transcribing");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.state().transcribing; }, 60000));
    EXPECT_EQ(model.state().transcribeProblem, SpeechDesk::Problem::none) << model.state().transcribeNote;
    EXPECT_EQ(model.state().message, model.state().transcribeNote);
    auto* note = page.findChild<QLabel*>("transcribeNote");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text().toStdString(), model.state().transcribeNote);
    // Lines that were replaced but not yet deleted would otherwise be found too and spoil the
    // count of one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto lines = page.findChildren<QAbstractButton*>("transcriptLine");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.front()->text(), "Hello world");
    keepShot(page, "editor-transcript-column");
    page.findChild<QAbstractButton*>("transcribeDismiss")->click();
    // Dismissing clears the note in the model and not just on the page, so a later refresh has
    // nothing to bring back.
    EXPECT_TRUE(model.state().transcribeNote.empty());
    ::unsetenv("OSTREL_PARAKEET_BIN");
    ::unsetenv("OSTREL_PARAKEET_MODEL");
}

// What a transcription says is of its own take: the next take picked, whether the transcription
// ended before or ends after, shows its own column and bar.
TEST(EditorPage, ATranscriptionsOutcomeStaysWithItsTake)
{
    fakeSpeechHelper();
    for (const char* name : {"first", "second", "third"})
        testing::makeTake(recordingFolder() / (std::string(name) + ".mp4"), 2, 320, 180);
    EditorPageModel model(TestHome::path(), FileManager::standard());
    EditorPage page(model);
    ASSERT_NO_FATAL_FAILURE(showListed(page, model));
    // Gives the text a person could read on the page now; a label that is missing and one that is
    // hidden both give an empty string. Pending events are handled first, so the answer is that of
    // the take just picked.
    const auto shown = [&page](const char* name) -> std::string {
        // Widgets added to the shown page show once the event loop has run.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto* label = page.findChild<QLabel*>(name);
        return label && label->isVisibleTo(&page) ? label->text().toStdString() : std::string();
    };
    const std::string none = "No transcript on this take yet. Transcribe reads the words on this computer.";

    model.pick(onlyTake(model, "first"));
    page.findChild<KitButton*>("editorTranscribe")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.state().transcribing; }, 60000));
    EXPECT_EQ(shown("transcribeNote"), "Transcribed 2 words.");
    EXPECT_EQ(shown("editorMessage"), "Transcribed 2 words.");
    // The first order of events: the transcription is over and its note is on screen when another
    // take is picked.
    model.pick(onlyTake(model, "second"));
    EXPECT_EQ(shown("transcribeNote"), "") << "the first take's words are not the second's";
    EXPECT_EQ(shown("editorMessage"), "");
    EXPECT_EQ(shown("noTranscript"), none);
    keepShot(page, "editor-next-take-after-transcribing");

    // Picked while the second take's transcription runs: the third take hears nothing of it, and
    // the second keeps its words.
    page.findChild<KitButton*>("editorTranscribe")->click();
    // The other order of events needs a transcription that is still running when the third take is
    // picked. If it had already ended, this would just repeat the case above.
    ASSERT_TRUE(model.state().transcribing);
    model.pick(onlyTake(model, "third"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.state().transcribing; }, 60000));
    EXPECT_EQ(shown("transcribeNote"), "");
    EXPECT_EQ(shown("editorMessage"), "");
    EXPECT_EQ(shown("noTranscript"), none);
    // Going back to the second take shows that its outcome was stored with it, although another
    // take was on the page when the words arrived.
    model.pick(onlyTake(model, "second"));
    EXPECT_EQ(shown("noTranscript"), "");
    EXPECT_EQ(page.findChildren<QAbstractButton*>("transcriptLine").size(), 1) << "its words were stored";
    ::unsetenv("OSTREL_PARAKEET_BIN");
    ::unsetenv("OSTREL_PARAKEET_MODEL");
}

TEST(EditorPage, WordsTheAddTakeLineByTheEditorMode)
{
    EditorPageModel model(TestHome::path(), FileManager::standard());
    EXPECT_EQ(model.addTakeLine().rfind("It goes on a new layer at the playhead.", 0), 0u) << "multi is the default";
    // The model is the same one as before, so the change of words shows that the mode is looked up
    // when the line is asked for and not kept from when the model was made.
    testing::writeText(TestHome::path() / ".ostrel" / "editor-mode.txt", "single");
    EXPECT_EQ(model.addTakeLine().rfind("It plays after the last take.", 0), 0u);

    using namespace std::chrono_literals;
    // One moment is used for all three checks, so exact numbers can be expected. No start gives 0,
    // and so does a start five seconds ahead, as after the computer's clock is set back, instead
    // of a negative time. 61.5 seconds gives 61500.
    const auto now = std::chrono::system_clock::now();
    EXPECT_EQ(EditorPageModel::elapsedMs(std::nullopt, now), 0u);
    EXPECT_EQ(EditorPageModel::elapsedMs(now + 5s, now), 0u);
    EXPECT_EQ(EditorPageModel::elapsedMs(now - 61500ms, now), 61500u);
}

} // namespace
} // namespace ostrel
