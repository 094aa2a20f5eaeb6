#include "Controllers/StudioMenu.hpp"

#include "Capture/SourceBoard.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Support/FileManager.hpp"
#include "StudioRig.hpp"
#include "TestHome.hpp"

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
    const StudioMenu::WindowStudio a = rig.window();
    const StudioMenu::WindowStudio b = rig.window();
    StudioMenu menu;
    testing::writeText(recordModeFile(), "project\n");
    menu.attach("A", a);
    EXPECT_EQ(menu.pages().page("A").section, ShellSection::project);
    EXPECT_EQ(menu.tick(), 1);

    testing::writeText(recordModeFile(), "studio");
    menu.attach("A", a);
    EXPECT_EQ(menu.pages().page("A").section, ShellSection::project) << "an attached window keeps its page";
    menu.attach("B", b);
    EXPECT_EQ(menu.pages().page("B").section, ShellSection::studio);

    menu.open(ShellSection::library, "B");
    menu.detach("B");
    menu.attach("B", b);
    EXPECT_EQ(menu.pages().page("B").section, ShellSection::studio) << "a reopened window starts afresh";
    EXPECT_EQ(menu.tick(), 6);
}

TEST(StudioMenuTests, RunningProjectCaptureKeepsThePageAndSaysWhy)
{
    testing::StudioRig rig;
    StudioMenu menu;
    menu.attach("A", rig.window());
    menu.open(ShellSection::project, "A");
    EXPECT_EQ(testing::readText(recordModeFile()), "project");
    menu.setCapture(CapturePhases::Recording{CaptureKind::project, TestHome::path() / "session.mp4"});

    QSignalSpy changed(&menu, &StudioMenu::changed);
    const std::int64_t before = menu.tick();
    menu.open(ShellSection::library, "A");
    EXPECT_EQ(menu.pages().page("A").section, ShellSection::project);
    EXPECT_EQ(menu.captureNote(), "Stop the project recording before leaving.");
    EXPECT_EQ(menu.recordNote(), "Stop the project recording before leaving.");
    EXPECT_EQ(menu.tick(), before + 1);
    EXPECT_EQ(changed.count(), 3);
    menu.open(ShellSection::settings, "A");
    EXPECT_EQ(changed.count(), 4) << "the same notes again change only the counter";

    menu.open(ShellSection::goLive, "A");
    EXPECT_EQ(menu.pages().page("A").section, ShellSection::goLive);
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
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        testing::StudioRig rig;
        StudioMenu menu;
        menu.attach("A", rig.window());
        menu.open(ShellSection::studio, "A");
        (void)LibraryDesk::noteRecovery(paths, "edit", movie.string(), FileManager::standard());
        menu.setCapture(CapturePhases::Review{movie});
        menu.open(entry.to, "A");
        EXPECT_EQ(menu.pages().page("A").section, entry.to);
        EXPECT_EQ(std::holds_alternative<CapturePhases::Idle>(menu.capture()), entry.ends);
        const auto offers = LibraryDesk::load(paths, FileManager::standard()).recovery;
        EXPECT_EQ(offers.empty(), entry.ends);
        EXPECT_EQ(menu.recoveryMessage(), "");
        (void)LibraryDesk::finishRecovery(paths, movie.string(), FileManager::standard());
    }
}

} // namespace
} // namespace ostrel
