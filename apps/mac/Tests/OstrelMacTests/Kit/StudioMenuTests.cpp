/*
 * Runs the studio menu on windows from a test rig and checks which page each window shows, what
 * holds it there, and what a page change leaves behind. A window takes its first page from the
 * record-mode file when it is attached, and opening a record page writes that file, so tests fill
 * it before attach(). Captures, recovery and prompter each keep their own state behind the menu,
 * which reports changes through one `changed` signal and a counter, tick().
 */
#include "Controllers/StudioMenu.hpp"

#include "Capture/SourceBoard.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Pages/Record/PrompterTab.hpp"
#include "Support/FileManager.hpp"
#include "StudioRig.hpp"
#include "TestHome.hpp"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TestHome;

std::filesystem::path recordModeFile()
{
    return SourceBoard::defaultHome() / ".ostrel" / "record-mode.txt";
}

TEST(StudioMenuTests, NewWindowsShowTheRememberedRecordPage)
{
    testing::StudioRig rig;
    const WindowStudio a = rig.window();
    const WindowStudio b = rig.window();
    StudioMenu menu;
    // This file ends in a newline and the one written further down does not; both have to be read
    // as a page name.
    testing::writeText(recordModeFile(), "project\n");
    menu.attach("A", a);
    EXPECT_EQ(menu.windows().pages().page("A").section, ShellSection::project);
    EXPECT_EQ(menu.tick(), 1);

    testing::writeText(recordModeFile(), "studio");
    menu.attach("A", a);
    EXPECT_EQ(menu.windows().pages().page("A").section, ShellSection::project) << "an attached window keeps its page";
    menu.attach("B", b);
    EXPECT_EQ(menu.windows().pages().page("B").section, ShellSection::studio);

    menu.open(ShellSection::library, "B");
    menu.detach("B");
    menu.attach("B", b);
    EXPECT_EQ(menu.windows().pages().page("B").section, ShellSection::studio) << "a reopened window starts afresh";
    // The total equals one step for each of the six calls so far: three attaches, one open, one
    // detach and one more attach. The repeated attach of A counts too, although its page stayed.
    EXPECT_EQ(menu.tick(), 6);
}

TEST(StudioMenuTests, RunningProjectCaptureKeepsThePageAndSaysWhy)
{
    testing::StudioRig rig;
    StudioMenu menu;
    menu.attach("A", rig.window());
    menu.open(ShellSection::project, "A");
    EXPECT_EQ(testing::readText(recordModeFile()), "project");
    // The phase is set directly, so the menu sees a running project capture without anything being
    // recorded.
    menu.captures().setCapture(CapturePhases::Recording{CaptureKind::project, TestHome::path() / "session.mp4"});

    // The spy and `before` are taken after the setup, so the counts below belong to the refused
    // page changes alone.
    QSignalSpy changed(&menu, &StudioMenu::changed);
    const std::int64_t before = menu.tick();
    menu.open(ShellSection::library, "A");
    EXPECT_EQ(menu.windows().pages().page("A").section, ShellSection::project);
    EXPECT_EQ(menu.captures().captureNote(), "Stop the project recording before leaving.");
    EXPECT_EQ(menu.captures().recordNote(), "Stop the project recording before leaving.");
    EXPECT_EQ(menu.tick(), before + 1);
    // Two notes and the counter each send their own signal, which makes three. The next refusal
    // sets the same notes, so only the counter adds one.
    EXPECT_EQ(changed.count(), 3);
    menu.open(ShellSection::settings, "A");
    EXPECT_EQ(changed.count(), 4) << "the same notes again change only the counter";

    // Going live is allowed during the capture, unlike the library and the settings.
    menu.open(ShellSection::goLive, "A");
    EXPECT_EQ(menu.windows().pages().page("A").section, ShellSection::goLive);
    EXPECT_EQ(testing::readText(recordModeFile()), "project") << "only record pages are remembered";
}

TEST(StudioMenuTests, LeavingAReviewEndsItAndClosesItsRecoveryEntry)
{
    const LegacyPaths paths{SourceBoard::defaultHome()};
    const auto movie = TestHome::path() / "Movies" / "take.mp4";
    struct Case {
        const char* label;
        ShellSection to;
        bool ends;
    };
    const Case cases[] = {
        {"the editor", ShellSection::editor, true},
        {"the quick page", ShellSection::quick, true},
        {"the library", ShellSection::library, false},
    };
    // The recovery paths are shared by all cases, so each ends with finishRecovery(). An entry
    // that was kept, as with the library, would otherwise turn up among the next case's offers.
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        testing::StudioRig rig;
        StudioMenu menu;
        menu.attach("A", rig.window());
        menu.open(ShellSection::studio, "A");
        (void)LibraryDesk::noteRecovery(paths, "edit", movie.string(), FileManager::standard());
        // The review starts after its recovery entry is noted, because leaving the review is what
        // has to find that entry and close it.
        menu.captures().setCapture(CapturePhases::Review{movie});
        menu.open(entry.to, "A");
        EXPECT_EQ(menu.windows().pages().page("A").section, entry.to);
        EXPECT_EQ(std::holds_alternative<CapturePhases::Idle>(menu.captures().capture()), entry.ends);
        // Loaded again from disk after the page change, so this checks what was stored and not
        // what the menu remembers.
        const auto offers = LibraryDesk::load(paths, FileManager::standard()).recovery;
        EXPECT_EQ(offers.empty(), entry.ends);
        EXPECT_EQ(menu.recovery().message(), "");
        (void)LibraryDesk::finishRecovery(paths, movie.string(), FileManager::standard());
    }
}

TEST(StudioMenuTests, APageRunsOnItsOwnControllerAndTheMenuPassesEveryChangeOn)
{
    // This controller belongs to no menu, so the tab can only have learned of the change from the
    // controller itself. Pausing with no project chosen is a quick way to make it say something.
    PrompterController prompter;
    PrompterTab tab(prompter);
    prompter.pause();
    EXPECT_EQ(tab.findChild<QLabel*>("prompterTabNote")->text().toStdString(), "that project is not in the list")
        << "the tab redraws from the prompter alone";

    testing::StudioRig rig;
    StudioMenu menu;
    menu.attach("A", rig.window());
    QSignalSpy own(&menu.prompter(), &PrompterController::changed);
    QSignalSpy studio(&menu, &StudioMenu::changed);
    const std::int64_t before = menu.tick();
    menu.perform("open-prompter", LiveProgram::ExplicitStop::menu);
    EXPECT_TRUE(menu.prompter().isOpen());
    EXPECT_GT(own.count(), 0);
    // The counts have to match exactly: a second connection would pass each change on twice, and a
    // missing one would leave the menu bar behind.
    EXPECT_EQ(studio.count(), own.count()) << "the menu bar redraws with every change of the prompter";
    EXPECT_GT(menu.tick(), before) << "and the command raises the counter";
}

} // namespace
} // namespace ostrel
