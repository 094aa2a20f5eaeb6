// A main window's start-up work over the studio rig's fakes: what it applies, in which order it
// starts the feeds, and what a window shown again keeps.
#include "ShellStartup.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Home/LegacyPaths.hpp"
#include "QtTestApplication.hpp"
#include "QtWait.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "StudioRig.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct StartingWindow {
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    StudioMenu menu {rig.services()};
    Compositor& compositor = studio.preview->compositor();
    ShellStartup startup {{"A", studio.preview, studio.sources, studio.devices, studio.secondCamera}, menu, rig.input};

    StartingWindow()
    {
        menu.attach("A", studio);
        menu.focus("A");
    }
};

// An active look that turns noise reduction on, so its application shows on the compositor.
void storeActiveLook()
{
    LookSetup setup;
    setup.micNoiseReduction = true;
    (void)StudioPresetEdit::add(LegacyPaths {SourceBoard::defaultHome()}, "Desk", StudioLayout::pip, true, {}, "", {},
        setup, std::nullopt, FileManager::standard());
}

TEST(ShellStartupTests, AppliesTheActiveLookOnceAndSyncsOnlyAfterBothCamerasStarted)
{
    storeActiveLook();
    StartingWindow window;
    window.startup.start();
    EXPECT_TRUE(window.compositor.micNoiseReduction()) << "the active look, applied at the first start";
    EXPECT_FALSE(window.startup.isSyncing()) << "the feeds have not answered yet";
    window.rig.settle();
    EXPECT_TRUE(window.startup.isSyncing()) << "the camera, then the second camera, then the sync";

    // The presenter changes the look; the window is hidden and shown again.
    window.menu.looks().setMicNoiseReduction(false, window.compositor);
    window.startup.cancel();
    EXPECT_FALSE(window.startup.isSyncing());
    window.startup.start();
    window.rig.settle();
    EXPECT_FALSE(window.compositor.micNoiseReduction()) << "the look is applied once per window, not on every show";
    EXPECT_TRUE(window.startup.isSyncing());
}

TEST(ShellStartupTests, AWindowThatGoesBeforeItsFeedsAnswerNeverStartsSyncing)
{
    StartingWindow window;
    window.startup.start();
    window.startup.cancel();
    window.rig.settle();
    EXPECT_TRUE(window.startup.isCancelled());
    EXPECT_FALSE(window.startup.isSyncing()) << "a late feed answer starts nothing for a window that went";
}

TEST(ShellStartupTests, FollowsThePointerOnlyWhileTheLayoutIsTheSmartOne)
{
    StartingWindow window;
    window.startup.start();
    window.rig.settle();
    EXPECT_FALSE(window.startup.isFollowing()) << "a fresh window's layout is not the smart one";

    const std::filesystem::path home = SourceBoard::defaultHome();
    window.menu.bubble().setLayout(std::string(StudioLayout(StudioLayout::smart).catalogName()), home);
    EXPECT_TRUE(window.startup.isFollowing());
    window.menu.bubble().setLayout(std::string(StudioLayout(StudioLayout::pip).catalogName()), home);
    EXPECT_FALSE(window.startup.isFollowing());

    // A layout set without a studio change is caught at the next synchronisation at the latest.
    window.compositor.setLayout(StudioLayout::smart);
    EXPECT_TRUE(testing::untilHandled([&] { return window.startup.isFollowing(); }, std::chrono::seconds(10)));
    window.startup.cancel();
    EXPECT_FALSE(window.startup.isFollowing());
}

} // namespace
} // namespace ostrel
