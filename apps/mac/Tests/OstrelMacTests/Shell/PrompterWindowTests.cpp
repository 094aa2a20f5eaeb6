// The prompter window over a studio controller on fakes, with the clock and the shield's window
// in the test's hands.
#include "PrompterWindow.hpp"

#include "App/RecordTabRules.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/LimitedText.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryProjects.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Pages/Record/PrompterTab.hpp"
#include "QtTestApplication.hpp"
#include "Controllers/StudioMenu.hpp"
#include "StudioRig.hpp"
#include "Support/FakeClock.hpp"
#include "Support/FakeMainTimer.hpp"
#include "Support/FileManager.hpp"
#include "TestHome.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QWindow>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// Points at the default home, the same one the studio's controllers save in, so a test can read
// from disk what the prompter really stored.
LegacyPaths paths()
{
    return LegacyPaths {SourceBoard::defaultHome()};
}

// Gives the prompter window whatever id the test has put in `id`. Zero stands for a window that
// has no id yet: the prompter then shows its not-shielded note and reports no window id.
class FakeShieldWindow final : public ShieldWindow {
public:
    void holdAbove(const QString& title) override
    {
        ++holds;
        shownTitle = title;
    }
    [[nodiscard]] std::uint64_t number() const override { return id; }

    std::uint64_t id = 0;
    int holds = 0;
    QString shownTitle;
};

// Words are joined by single spaces with none at the end, so the count is exact: 3 gives "word
// word word", and 0 gives an empty script.
std::string words(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text.append(i == 0 ? "word" : " word");
    return text;
}

// The menu is built from the studio's services, so `studio` has to be declared before it. The
// window receives the addresses of the clock, the timer and the shield window, so a test moves
// time or changes the id simply by touching these members.
struct PrompterRig {
    testing::StudioRig studio;
    StudioMenu menu {studio.services()};
    FakeClock clock;
    FakeMainTimer timer;
    FakeShieldWindow shieldWindow;

    // With `project` true the catalog has a project to save the script in. With false it has none,
    // and a save at closing is refused for that reason.
    explicit PrompterRig(bool project = true)
    {
        if (project)
            (void)LibraryDesk::noteProject(paths(), "talk", "Talk", FileManager::standard());
    }

    // A shown window with an X id, as the studio opens it.
    [[nodiscard]] QPointer<PrompterWindow> open(std::uint64_t windowID = 0x2a00001)
    {
        // Set before the window is built, so that its first look at the shield already finds the
        // id the test chose.
        shieldWindow.id = windowID;
        // This only marks the prompter as open in the controller. No shell listens here, so the
        // window has to be made by hand.
        menu.prompter().open();
        auto* window = new PrompterWindow(menu.prompter(), PrompterWindow::Services {&clock, &timer, &shieldWindow});
        window->show();
        // The QPointer turns null once the window is destroyed, so a test can still ask about it
        // after a close.
        return window;
    }

    // The clock moves first, so that a callback fired by the timer already reads the new time.
    void wait(std::chrono::nanoseconds step)
    {
        clock.advance(step);
        timer.advance(step);
    }
};

// A missing part fails the test under its name but still returns null, and callers use the result
// unchecked, so the names must match the object names set in the window.
template<typename Widget>
Widget* part(PrompterWindow& window, const char* name)
{
    auto* found = window.findChild<Widget*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Selecting everything first makes the typed text replace the stored colour instead of adding to
// it. Return then hands the text over to be stored or refused.
void typeColor(PrompterWindow& window, const QString& text)
{
    auto* field = part<KitField>(window, "prompterColor");
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// This is the note on show in the window. The controller keeps a note of its own, which the tests
// read separately through `prompter().note()`.
QString note(PrompterWindow& window)
{
    return part<QLabel>(window, "prompterNote")->text();
}

// 100 words at 140 a minute take 42.86 s, which the pass rounds to 43 s. The block's top travels
// from 0.75 of the roll's height to minus the text's height. With a roll of 400 and a text of 200
// it starts at 300, stands at 300 - 0.5 * 500 = 50 halfway, and ends at -200.
TEST(PrompterWindowTests, APassTakesTheScriptsReadingTimeAndRollsTheBlockUpThroughTheRoll)
{
    PrompterRig rig;
    const QPointer<PrompterWindow> window = rig.open();
    part<QPlainTextEdit>(*window, "prompterScript")->setPlainText(QString::fromStdString(words(100)));
    EXPECT_DOUBLE_EQ(window->progress(), 0);
    const double roll = part<QWidget>(*window, "prompterRoll")->height();
    EXPECT_DOUBLE_EQ(window->offset(), 0.75 * roll) << "a pass starts three quarters down the roll";
    EXPECT_GT(window->textHeight(), 0);

    rig.wait(21500ms);
    EXPECT_NEAR(window->progress(), 0.5, 1e-9) << "100 words at 140 wpm: 43 s";
    EXPECT_NEAR(window->offset(), 0.75 * roll - 0.5 * (0.75 * roll + window->textHeight()), 1e-6);
    // Now at 42,999 of 43,000 ms, so a last sliver of the way is left. That is why the next check
    // allows a thousandth of the text's height and not 1e-6.
    rig.wait(21499ms);
    EXPECT_NEAR(window->offset(), -window->textHeight(), window->textHeight() * 1e-3)
        << "the pass ends with the block gone through the top";
    // The last millisecond completes the pass, and progress wraps to 0 rather than resting at 1.
    rig.wait(1ms);
    EXPECT_NEAR(window->progress(), 0, 1e-9) << "and starts again";
    // Brings the pass to 10/43, about 0.23, so that the picture is not taken at the very start of
    // a pass.
    rig.wait(10s);
    testing::saveScreenshot(testing::render(*window), "prompter");
    window->closePrompter();
}

TEST(PrompterWindowTests, PauseHoldsThePlaceWithoutRepaintingAndResumesFromIt)
{
    PrompterRig rig;
    const QPointer<PrompterWindow> window = rig.open();
    part<QPlainTextEdit>(*window, "prompterScript")->setPlainText(QString::fromStdString(words(100)));
    EXPECT_TRUE(window->rolling());
    // 43000 * 4 / 10 is 17,200 ms, exactly four tenths of the 43 s pass.
    rig.wait(std::chrono::milliseconds(43000 * 4 / 10));
    auto* pause = part<KitButton>(*window, "prompterPause");
    pause->click();
    EXPECT_EQ(pause->text(), "Resume");
    EXPECT_FALSE(window->rolling()) << "no repaints while paused";
    EXPECT_TRUE(rig.menu.prompter().script().paused) << "the pause is saved";

    // Ten minutes are not a whole number of passes, so a roll that ran on unseen would be caught:
    // 617.2 s leaves 15.2 s into a pass, or 0.35 instead of 0.4.
    rig.wait(10min);
    EXPECT_NEAR(window->progress(), 0.4, 1e-9);
    pause->click();
    EXPECT_TRUE(window->rolling());
    EXPECT_NEAR(window->progress(), 0.4, 1e-9) << "ten minutes later it resumes where it stood";

    // This pause comes from the controller and not from the window's button, so the window has to
    // pick it up for its own draft and stop rolling.
    rig.menu.prompter().pause();
    EXPECT_TRUE(window->draft().paused) << "the studio's pause command reaches the roll";
    EXPECT_FALSE(window->rolling());
    window->closePrompter();
}

TEST(PrompterWindowTests, DoublingTheSpeedKeepsTheFractionOfThePass)
{
    PrompterRig rig;
    const QPointer<PrompterWindow> window = rig.open();
    part<QPlainTextEdit>(*window, "prompterScript")->setPlainText(QString::fromStdString(words(100)));
    rig.wait(10s);
    const double before = window->progress();
    // At 280 words a minute the pass lasts about half as long. Keeping the 10 elapsed seconds
    // would make the text jump from 0.23 to nearly half of the pass, so the fraction is what must
    // be kept.
    part<QSpinBox>(*window, "prompterSpeed")->setValue(280);
    EXPECT_NEAR(window->progress(), before, 1e-9);
    // The stepper's save is put off to the event loop, so the loop has to turn once before the
    // controller is asked for the new speed.
    QApplication::processEvents();
    EXPECT_EQ(rig.menu.prompter().script().speed, 280u) << "a stepper saves on the next turn";
    EXPECT_EQ(rig.menu.prompter().script().text, words(100)) << "and takes the typed script with it";
    window->closePrompter();
}

TEST(PrompterWindowTests, TheColourFieldStoresAHexColourAndShowsWhyAWordIsRefused)
{
    PrompterRig rig;
    const QPointer<PrompterWindow> window = rig.open();
    // Three digits without a hash are accepted: each digit is doubled and put in lower case, so
    // "ABC" becomes "#aabbcc". The controller, the draft and the field must all show that form.
    typeColor(*window, "ABC");
    EXPECT_EQ(rig.menu.prompter().script().color, "#aabbcc");
    EXPECT_EQ(window->draft().color, "#aabbcc");
    EXPECT_EQ(part<KitField>(*window, "prompterColor")->text(), "#aabbcc");

    // A refused word changes only the field and the note. The draft and the stored script stay on
    // the colour accepted before.
    typeColor(*window, "blue");
    EXPECT_EQ(note(*window), "prompter color is a hex color such as #ffffff");
    EXPECT_EQ(part<KitField>(*window, "prompterColor")->text(), "blue") << "the field keeps what was typed";
    EXPECT_EQ(window->draft().color, "#aabbcc") << "the roll draws the stored colour";
    EXPECT_EQ(rig.menu.prompter().script().color, "#aabbcc");
    window->closePrompter();
}

// Each way a person or the studio closes the prompter.
struct CloseWay {
    const char* label;
    // Takes both the window and the menu because some ways act on the window and one acts only on
    // the controller.
    std::function<void(PrompterWindow&, StudioMenu&)> close;
};

std::vector<CloseWay> closeWays()
{
    return {
        {"the Close button", [](PrompterWindow& window, StudioMenu&) { part<KitButton>(window, "prompterClose")->click(); }},
        {"Escape", [](PrompterWindow& window, StudioMenu&) {
             window.activateWindow();
             // A failed ASSERT leaves only this lambda, so the checks after the close still run
             // and fail in their turn.
             ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
             // The key goes to the script editor, where a person would be typing, so Escape must
             // close the window even from inside the text.
             QTest::keyClick(part<QPlainTextEdit>(window, "prompterScript"), Qt::Key_Escape);
         }},
        // A window manager's close reaches the window's platform window, as Qt's X11 plugin hands it on.
        {"the window manager", [](PrompterWindow& window, StudioMenu&) {
             QCloseEvent close;
             // `windowHandle()` is null until the native window exists, so the window must have
             // been shown before this way is used.
             QApplication::sendEvent(window.windowHandle(), &close);
         }},
        {"the studio", [](PrompterWindow&, StudioMenu& menu) { menu.prompter().setOpen(false); }},
    };
}

TEST(PrompterWindowTests, EveryCloseClosesAndAScriptThatCannotBeSavedStaysWithTheStudio)
{
    for (const CloseWay& way : closeWays()) {
        SCOPED_TRACE(way.label);
        // A fresh home: no current project, so every save says "that project is not in the list".
        testing::StudioRig studio;
        StudioMenu menu {studio.services()};
        FakeClock clock;
        FakeMainTimer timer;
        FakeShieldWindow shieldWindow;
        // A real id from the start gives the later check its meaning: closing has to withdraw the
        // id.
        shieldWindow.id = 0x2a00001;
        // The tab exists before the prompter opens and is never refreshed by hand, so the refusal
        // it shows at the end must have reached it from the controller.
        PrompterTab tab(menu.prompter());
        menu.prompter().open();
        QPointer<PrompterWindow> window = new PrompterWindow(menu.prompter(), PrompterWindow::Services {&clock, &timer, &shieldWindow});
        window->show();
        part<QPlainTextEdit>(*window, "prompterScript")->setPlainText("Hello from a home without projects");
        // `setOpen(false)` clears the flag without touching the window, so this case alone needs a
        // listener that closes it. Comparing with a std::string compares the text of the label and
        // not its address.
        if (way.label == std::string("the studio"))
            QObject::connect(&menu, &StudioMenu::changed, window, [&menu, target = window] {
                if (!menu.prompter().isOpen() && target)
                    target->close(); // the shell follows the flag
            });

        way.close(*window, menu);
        // Depending on the way it was closed, the window may already be destroyed or merely
        // hidden. Both count as gone.
        EXPECT_TRUE(!window || !window->isVisible()) << "the window is gone";
        EXPECT_FALSE(menu.prompter().isOpen());
        EXPECT_EQ(menu.prompter().windowID(), std::nullopt) << "the capture no longer leaves it out";
        EXPECT_EQ(menu.prompter().script().text, "Hello from a home without projects") << "the script is kept in memory";
        EXPECT_EQ(menu.prompter().note(),
            "There is no project yet to save the prompter script in. Ostrel keeps it until it quits.");
        EXPECT_EQ(tab.findChild<QLabel*>("prompterTabNote")->text().toStdString(), menu.prompter().note())
            << "the record page's Prompter tab says it";
        EXPECT_EQ(LibraryDesk::load(paths(), FileManager::standard()).prompter, PrompterScript::standard)
            << "nothing reached the catalog";
        // The test does not run an event loop that would carry out deferred deletions, so they are
        // delivered here by hand, before the next window is made on the same controller.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        menu.prompter().open();
        window = new PrompterWindow(menu.prompter(), PrompterWindow::Services {&clock, &timer, &shieldWindow});
        window->show();
        EXPECT_EQ(window->draft().text, "Hello from a home without projects") << "the next opening shows it again";
        window->closePrompter();
        // `closePrompter` hides the window but does not destroy it on the spot, so the pointer can
        // still be read here.
        EXPECT_FALSE(window->isVisible());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The record page's Prompter tab gives the reason a closing prompter's save was refused, in amber
// as every refusal: no project only where the catalog says so, its own refusal where it cannot be
// read (it then knows of no project either, though the home has one).
TEST(PrompterWindowTests, TheTabSaysInAmberWhyTheClosingSaveWasRefused)
{
    const struct {
        const char* label;
        bool project;
        bool damaged;
        std::string note;
    } cases[] = {
        {"a home without a project", false, false,
            "There is no project yet to save the prompter script in. Ostrel keeps it until it quits."},
        {"a project in a catalog that cannot be read", true, true,
            "The prompter script was not saved: could not read the studio catalog. Ostrel keeps it until it quits."},
    };
    // Both cases use this one file, so its path is worked out once, ahead of the rigs.
    const auto catalog = LibraryDesk::catalogURL(paths(), FileManager::standard());
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        // Clears what the case before left behind. Removing a file that is not there is no error.
        std::filesystem::remove(catalog);
        PrompterRig rig(test.project);
        // The damage comes after the rig, which has to note its project in a readable catalog
        // first.
        if (test.damaged)
            testing::writeText(catalog, "{broken");
        PrompterTab tab(rig.menu.prompter());
        const QPointer<PrompterWindow> window = rig.open();
        part<QPlainTextEdit>(*window, "prompterScript")->setPlainText("Good morning");
        window->closePrompter();
        const auto* note = tab.findChild<QLabel*>("prompterTabNote");
        EXPECT_EQ(note->text().toStdString(), test.note);
        // WindowText is the palette role a label draws its text in, so this checks the colour of
        // the sentence itself.
        EXPECT_EQ(note->palette().color(QPalette::WindowText), ZephylTheme::amber());
        tab.resize(320, 520);
        testing::saveScreenshot(tab.grab().toImage(), test.damaged ? "prompter-tab-refused-damaged" : "prompter-tab-refused");
        if (test.damaged) {
            EXPECT_EQ(testing::readText(catalog), "{broken") << "a damaged catalog is never overwritten";
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The tab has two sources: the window's unsaved text while the prompter is open, and the stored
// script otherwise. When the one in use is empty it shows the hint.
TEST(PrompterWindowTests, TheRecordPagesPrompterTabShowsTheScriptAsItIsTypedAsSavedAndAtTheNextStart)
{
    PrompterRig rig;
    PrompterTab tab(rig.menu.prompter());
    const std::string hint(RecordTabRules::emptyScriptHint);
    EXPECT_EQ(tab.scriptText().toStdString(), hint);
    const QPointer<PrompterWindow> window = rig.open();
    auto* script = part<QPlainTextEdit>(*window, "prompterScript");
    script->setFocus();
    QTest::keyClicks(script, "Good morning");
    EXPECT_EQ(tab.scriptText().toStdString(), "Good morning") << "the tab follows the prompter as one types";
    tab.resize(320, 420);
    testing::saveScreenshot(tab.grab().toImage(), "prompter-tab-typed");
    EXPECT_EQ(LibraryDesk::load(paths(), FileManager::standard()).prompter.text, "") << "typing saves nothing";

    // Leaves the editor empty, so the "Hello" typed next is the whole script that closing saves.
    script->clear();
    EXPECT_EQ(tab.scriptText().toStdString(), hint) << "an emptied script is no script";
    QTest::keyClicks(script, "Hello");
    window->closePrompter();
    EXPECT_EQ(LibraryDesk::load(paths(), FileManager::standard()).prompter.text, "Hello");
    EXPECT_EQ(tab.scriptText().toStdString(), "Hello") << "the saved script once the prompter is closed";

    // The next start of the studio shows the stored script before the prompter is opened.
    StudioMenu later {rig.studio.services()};
    // A second controller over the same services shares the home but not the first one's memory,
    // so what its tab shows can only come from the catalog.
    PrompterTab laterTab(later.prompter());
    // Reads the catalog without opening the prompter, which is enough for the tab to show the
    // script.
    later.reloadCatalog();
    EXPECT_EQ(laterTab.scriptText().toStdString(), "Hello");
}

TEST(PrompterWindowTests, AKeptScriptIsForgottenOnceItsProjectSavesIt)
{
    PrompterRig rig;
    QPointer<PrompterWindow> window = rig.open();
    const auto catalog = LibraryDesk::catalogURL(paths(), FileManager::standard());
    // A copy of the catalog with its project and an empty script. It is used twice below: to end
    // the damage, and to take the saved script away again.
    const std::string stored = testing::readText(catalog);
    testing::writeText(catalog, "{broken");
    part<QPlainTextEdit>(*window, "prompterScript")->setPlainText("Kept while the catalog is damaged");
    part<KitButton>(*window, "prompterClose")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(rig.menu.prompter().note(),
        "The prompter script was not saved: could not read the studio catalog. Ostrel keeps it until it quits.");
    EXPECT_EQ(testing::readText(catalog), "{broken") << "a damaged catalog is never overwritten";

    // With the catalog readable again, the reopened window still starts from the kept text, and
    // its close saves that text and clears the note.
    testing::writeText(catalog, stored);
    window = rig.open();
    EXPECT_EQ(window->draft().text, "Kept while the catalog is damaged");
    part<KitButton>(*window, "prompterClose")->click();
    EXPECT_EQ(LibraryDesk::load(paths(), FileManager::standard()).prompter.text, "Kept while the catalog is damaged");
    EXPECT_EQ(rig.menu.prompter().note(), "");

    // Puts back the catalog with the empty script. If the controller still held its kept copy, the
    // window would open with that text instead of an empty one.
    testing::writeText(catalog, stored);
    window = rig.open();
    EXPECT_EQ(window->draft().text, "") << "once saved, the catalog's script is the one that opens";
    window->closePrompter();

    window = rig.open();
    // Deleting the window directly sends it no close event, so its destruction alone has to tell
    // the controller.
    delete window.data();
    EXPECT_FALSE(rig.menu.prompter().isOpen()) << "a window deleted without closing still clears the flag";
}

// The quit saves a kept script once more; refused again, its text goes to a file, which the next
// start names on the Prompter tab and in the prompter window until it is saved or dismissed.
TEST(PrompterWindowTests, AKeptScriptTheQuitCannotSaveIsWrittenToAFileThatTheNextStartOffers)
{
    PrompterRig rig;
    const auto catalog = LibraryDesk::catalogURL(paths(), FileManager::standard());
    const std::string stored = testing::readText(catalog);
    // Leaves the controller with a kept script and no window. The catalog is damaged only after
    // the window has opened, so it is the save at closing that gets refused.
    const auto keepTyped = [&](const std::string& text) {
        QPointer<PrompterWindow> window = rig.open();
        testing::writeText(catalog, "{broken");
        part<QPlainTextEdit>(*window, "prompterScript")->setPlainText(QString::fromStdString(text));
        window->closePrompter();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // Saved at the quit once the catalog reads again: no file.
    keepTyped("Saved at the quit");
    // Mending the catalog before the quit lets the one more attempt succeed, so no file is needed.
    testing::writeText(catalog, stored);
    EXPECT_EQ(rig.menu.prompter().keepAtQuit(), std::nullopt);
    EXPECT_EQ(LibraryDesk::load(paths(), FileManager::standard()).prompter.text, "Saved at the quit");

    keepTyped("Refused to the end");
    // Here the catalog is still damaged, so the last attempt fails too and the text goes into a
    // file whose path is returned.
    const std::optional<std::filesystem::path> file = rig.menu.prompter().keepAtQuit();
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, paths().dotOstrel() / "prompter-unsaved.txt");
    EXPECT_EQ(testing::readText(*file), "Refused to the end");
    EXPECT_EQ(testing::readText(catalog), "{broken") << "a damaged catalog is never overwritten";
    EXPECT_EQ(rig.menu.prompter().keepAtQuit(), std::nullopt) << "written once";

    // The next start.
    StudioMenu later {rig.studio.services()};
    PrompterTab tab(later.prompter());
    // The new controller learns of the file by looking for it, not from the one that wrote it.
    later.prompter().findLeftover();
    (void)testing::render(tab, QSize(320, 700));
    const std::string said = "The prompter script that could not be saved when Ostrel quit is in " + file->string() + ".";
    EXPECT_EQ(tab.leftoverNote()->text().toStdString(), said);
    EXPECT_TRUE(tab.leftoverNote()->isVisibleTo(&tab));
    testing::saveScreenshot(testing::render(tab, QSize(320, 700)), "prompter-tab-script-left-at-quit");
    later.prompter().open();
    auto* window = new PrompterWindow(later.prompter(), PrompterWindow::Services {&rig.clock, &rig.timer, &rig.shieldWindow});
    window->show();
    EXPECT_EQ(note(*window), PrompterWindow::leftoverWaits) << "the prompter window points to the tab";
    testing::saveScreenshot(testing::render(*window), "prompter-window-script-left-at-quit");
    EXPECT_FALSE(tab.saveLeftoverButton()->isEnabled()) << "the open prompter's own script is saved at its close";
    window->closePrompter();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The window is closed by now, so the button can be used, but the catalog is still damaged.
    // The save is refused and both the file and the tab's sentence must stay.
    tab.saveLeftoverButton()->click();
    EXPECT_EQ(later.prompter().note(), "could not read the studio catalog");
    EXPECT_EQ(testing::readText(*file), "Refused to the end") << "a refused save keeps the file";
    EXPECT_EQ(tab.leftoverNote()->text().toStdString(), said);

    // The restored catalog has an empty script, so the text found in it after the click must have
    // come from the file.
    testing::writeText(catalog, stored);
    tab.saveLeftoverButton()->click();
    EXPECT_EQ(LibraryDesk::load(paths(), FileManager::standard()).prompter.text, "Refused to the end");
    EXPECT_FALSE(std::filesystem::exists(*file));
    EXPECT_FALSE(tab.leftoverNote()->isVisibleTo(&tab));
    EXPECT_EQ(tab.scriptText().toStdString(), "Refused to the end");

    // The file is written anew to try the other way out: dismissing deletes it and leaves the
    // script in the catalog as it was.
    testing::writeText(*file, "Not wanted");
    later.prompter().findLeftover();
    EXPECT_TRUE(tab.leftoverNote()->isVisibleTo(&tab));
    tab.dismissLeftoverButton()->click();
    EXPECT_FALSE(std::filesystem::exists(*file));
    EXPECT_FALSE(tab.leftoverNote()->isVisibleTo(&tab));
    EXPECT_EQ(LibraryDesk::load(paths(), FileManager::standard()).prompter.text, "Refused to the end");
}

TEST(PrompterWindowTests, TheShieldReportsAnIdThatComesAtTheThirdRetry)
{
    PrompterRig rig;
    const QPointer<PrompterWindow> window = rig.open(/*windowID=*/0);
    EXPECT_EQ(note(*window), PrompterWindow::notShielded);
    EXPECT_EQ(rig.shieldWindow.shownTitle, "Ostrel prompter");
    for (int retry = 1; retry <= 2; ++retry) {
        // Clock and timer are moved separately, and not through `wait`, because the number of
        // callbacks that `timer.advance` reports is checked.
        rig.clock.advance(50ms);
        EXPECT_EQ(rig.timer.advance(50ms), 1) << "one pending retry at a time";
    }
    // Set after the second retry, at 100 ms, so the third one, at 150 ms, is the first that can
    // see it. Until then the controller still has no id.
    rig.shieldWindow.id = 0x2a00007; // 120 ms
    EXPECT_EQ(rig.menu.prompter().windowID(), std::nullopt);
    rig.wait(50ms);
    EXPECT_EQ(rig.menu.prompter().windowID(), 0x2a00007u);
    // Once the id is found no further retry is left waiting, and the not-shielded note goes away.
    EXPECT_EQ(rig.timer.pending(), 0u);
    EXPECT_EQ(note(*window), "");
    window->closePrompter();
    EXPECT_EQ(rig.menu.prompter().windowID(), std::nullopt);
}

TEST(PrompterWindowTests, TheShieldStillReportsAnIdFirstSeenAfterItsTwoSecondWait)
{
    PrompterRig rig;
    const QPointer<PrompterWindow> window = rig.open(/*windowID=*/0);
    // 40 steps of 50 ms make up the whole 2 s without an id, which uses up the retries.
    for (int step = 0; step < 40; ++step)
        rig.wait(50ms);
    EXPECT_EQ(rig.timer.pending(), 0u) << "the 50 ms retries end after 2 s";
    rig.clock.advance(1s);
    rig.shieldWindow.id = 0x2a00009; // 3 s
    // The fake timer has nothing left to fire, so this waits on Qt's real event loop, for at most
    // 2 s, for the roll to draw its next frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.menu.prompter().windowID() == 0x2a00009u; }, 2000))
        << "the roll's next frame looks again";
    EXPECT_EQ(note(*window), "");
    window->closePrompter();
}

} // namespace
} // namespace ostrel
