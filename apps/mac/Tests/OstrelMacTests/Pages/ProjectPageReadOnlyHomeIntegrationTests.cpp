// The project page's Record session press on a home the system will not write to (a read-only
// file system, mounted for the test in a mount namespace of its own): the start is refused with
// the system's reason in the same words as a quick take's, in the mode bar's chip, the capture
// note of the tracks inspector and the record control's status line.
#include "Capture/ExtraSourceFeed.hpp"
#include "OwnMount.hpp"
#include "Pages/Project/ProjectPage.hpp"
#include "Pages/Record/RecordControl.hpp"
#include "Pages/Record/StatusChip.hpp"
#include "QtTestApplication.hpp"
#include "ShellConcerns.hpp"
#include "StudioRig.hpp"

#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// The child side of ARecordSessionPressOnAReadOnlyHomeSaysWhyInTheSystemsWords: the studio's home
// is the folder the parent mounted read-only at OSTREL_TEST_SMALL_DISK.
TEST(ProjectPageReadOnlyHome, DISABLED_PressesRecordSession)
{
    const char* disk = std::getenv("OSTREL_TEST_SMALL_DISK");
    ASSERT_TRUE(disk) << "started by ARecordSessionPressOnAReadOnlyHomeSaysWhyInTheSystemsWords";
    ::setenv("OSTREL_HOME", disk, 1);
    testing::StudioRig rig;
    rig.content.setScreens({ShareableScreen {1, {0, 0, 1920, 1080}, "Left", "left"}});
    WindowStudio studio = rig.window();
    StudioMenu menu {rig.services()};
    studio.sources->refresh(SourceBoard::defaultHome());
    menu.attach("A", studio);
    menu.focus("A");
    ProjectPage page(studio, ShellConcerns::project(menu), "A",
        {rig.screenCapture, rig.content, rig.mainDisplay, rig.cameras, rig.microphones, rig.devices, rig.permissions,
            rig.main, rig.background});
    testing::render(page, QSize(1400, 900));

    page.recordControl()->action().press();
    rig.settle();
    testing::saveScreenshot(testing::render(page, QSize(1400, 900)), "project-page-read-only-home");
    const std::string said = "Recording did not start: Read-only file system.";
    EXPECT_TRUE(std::holds_alternative<CapturePhases::Idle>(menu.captures().capture())) << "the start is over";
    EXPECT_EQ(page.findChild<StatusChip*>()->reading().text, said) << "the mode bar's chip";
    EXPECT_EQ(page.findChild<QLabel*>("captureNote")->text().toStdString(), said) << "the tracks inspector";
    EXPECT_EQ(page.recordControl()->statusText().toStdString(), said) << "the record control's status line";
    EXPECT_FALSE(menu.captures().captureNoteIsDone()) << "said as a refusal";
}

TEST(ProjectPageReadOnlyHome, ARecordSessionPressOnAReadOnlyHomeSaysWhyInTheSystemsWords)
{
    testing::runOnOwnMount(R"(mount -t tmpfs -o size=1m tmpfs "$0" && mount -o remount,ro "$0")",
        "DISABLED_PressesRecordSession", 120s);
}

} // namespace
} // namespace ostrel
