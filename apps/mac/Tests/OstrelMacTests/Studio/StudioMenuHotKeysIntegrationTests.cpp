// The studio's record hot key on a Wayland desktop, end to end short of the keyboard: the
// controller syncs the catalog's chords into the portal's global shortcuts (a stand-in portal on a
// private bus), and the desktop's Activated for "record" counts down and starts a take, a second
// one stops it.
#include "Controllers/StudioMenu.hpp"

#include "App/GlobalShortcuts.hpp"
#include "Platform/HotKeys/PortalGlobalShortcuts.hpp"
#include "PortalShortcutsStandIn.hpp"
#include "StudioRig.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <variant>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

TEST(StudioMenuHotKeysIntegrationTests, ThePortalsRecordActivationStartsATakeAndTheNextStopsIt)
{
    fakes::PortalShortcutsStandIn portal;
    testing::StudioRig rig;
    PortalGlobalShortcuts hotKeys(portal.busAddress());
    GlobalShortcuts shortcuts(hotKeys, rig.main);
    StudioMenu::Services services = rig.services();
    services.hotKeys = &shortcuts;
    StudioMenu menu(services);
    WindowStudio window = rig.window();
    menu.attach("A", window);
    menu.open(ShellSection::quick, "A");

    menu.reloadCatalog();
    ASSERT_TRUE(testing::until([&] { return !portal.bindings().empty(); }, 5s));
    ASSERT_EQ(portal.bindings().back().shortcuts.size(), 3u);
    EXPECT_EQ(portal.bindings().back().shortcuts[0].preferredTrigger, "CTRL+SHIFT+r") << "the catalog's record chord";

    portal.press("record");
    ASSERT_TRUE(testing::until([&] { return std::holds_alternative<CapturePhases::Counting>(menu.captures().capture()); }, 5s,
        &rig.main));
    for (int step = 0; step < 3; ++step)
        rig.timer.advance(1s);
    rig.settle(); // the take's place is made off the main thread
    ASSERT_TRUE(std::holds_alternative<CapturePhases::Recording>(menu.captures().capture())) << menu.captures().recordNote();
    EXPECT_TRUE(window.preview->compositor().isRecording());

    portal.press("record");
    ASSERT_TRUE(testing::until([&] { return menu.captures().recordNote() == "Saving the recording."; }, 5s, &rig.main));
    rig.settle();
    EXPECT_TRUE(std::holds_alternative<CapturePhases::Idle>(menu.captures().capture()));
    EXPECT_FALSE(window.preview->compositor().isRecording());
}

} // namespace
} // namespace ostrel
