// The built studio on a Wayland session whose portal binds global shortcuts (a stand-in portal on
// a private bus, named as the session bus of the started studio only): the studio binds its
// record, bubble and prompter chords there at start and closes that session when it quits. (That
// bus has no screen cast, so no take records here; the take a "record" activation starts and
// stops is shown over the studio controller, StudioMenuHotKeysIntegrationTests.)
#include "PortalShortcutsStandIn.hpp"
#include "Support/ChildProcess.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

TEST(StudioHotKeysProgramIntegration, TheStudioBindsItsChordsThroughThePortalAndClosesTheSessionWhenItQuits)
{
    fakes::PortalShortcutsStandIn portal;
    const std::string home = testing::TestHome::path().string();
    std::filesystem::create_directories(home + "/runtime");
    std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
    // The studio's own windows stay on the tests' X server; only the session kind and its bus say
    // Wayland.
    ProcessOptions options {testing::builtProgram("OstrelMac"), {},
        {{"OSTREL_HOME", home}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_DATA_HOME", home + "/.local/share"}, {"XDG_RUNTIME_DIR", home + "/runtime"},
            {"XDG_SESSION_TYPE", "wayland"}, {"DBUS_SESSION_BUS_ADDRESS", portal.busAddress()}}};
    const auto studio = ChildProcess::launch(options);

    ASSERT_TRUE(testing::until([&] { return !portal.bindings().empty(); }, 30s)) << studio->standardError();
    const auto offered = portal.bindings().back().shortcuts;
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0].id, "record");
    EXPECT_EQ(offered[0].preferredTrigger, "CTRL+SHIFT+r");
    EXPECT_EQ(offered[1].preferredTrigger, "CTRL+SHIFT+h");
    EXPECT_EQ(offered[2].preferredTrigger, "CTRL+SHIFT+p");

    studio->terminate();
    const auto ended = studio->waitFor(60s);
    ASSERT_TRUE(ended) << "the studio did not quit";
    EXPECT_EQ(*ended, (ProcessExit {0, false})) << studio->standardError();
    const std::vector<std::string> closed = portal.closed();
    EXPECT_NE(std::find(closed.begin(), closed.end(), portal.bindings().back().session), closed.end())
        << "the studio closes its shortcuts session when it quits";
}

} // namespace
} // namespace ostrel
