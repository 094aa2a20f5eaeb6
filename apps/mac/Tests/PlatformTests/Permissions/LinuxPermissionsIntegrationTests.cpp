// The permission rows of a Wayland desktop whose portal does not answer (a stand-in portal on a bus
// of its own, held as a hung portal frontend is): a reading comes back within a moment, the rows the
// desktop decides say it does not answer, they are read as usual once it does, and permissions
// that go while the desktop does not answer go at once.
#include "Platform/Permissions/LinuxPermissions.hpp"

#include "App/PermissionProbe.hpp"
#include "PortalShortcutsStandIn.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::map<std::string, std::string> waylandOn(const std::string& bus)
{
    return {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}, {"DBUS_SESSION_BUS_ADDRESS", bus}};
}

TEST(LinuxPermissionsIntegration, RowsTheDesktopDecidesSayItDoesNotAnswerUntilItDoes)
{
    fakes::PortalShortcutsStandIn portal;
    {
        LinuxPermissions answering("/nonexistent", waylandOn(portal.busAddress()));
        const PermissionReading usual = PermissionProbe::read(answering);
        ASSERT_EQ(usual.rows.size(), 5u);
        EXPECT_EQ(usual.rows[4].state, ConsentMark::granted) << "the stand-in offers global shortcuts";
        EXPECT_EQ(usual.desktopDetail, std::nullopt);
    }

    portal.hang();
    LinuxPermissions permissions("/nonexistent", waylandOn(portal.busAddress()));
    const auto asked = Clock::now();
    const PermissionReading held = PermissionProbe::read(permissions);
    EXPECT_LT(Clock::now() - asked, 3s) << "a reading does not wait out the portal's time-outs";
    EXPECT_EQ(held.rows[0].state, ConsentMark::notDetermined);
    EXPECT_EQ(held.rows[4].state, ConsentMark::notDetermined);
    EXPECT_EQ(held.desktopDetail, "The desktop does not answer. Ostrel keeps asking it while this page shows.");

    portal.answerAgain();
    PermissionReading again;
    EXPECT_TRUE(testing::until([&] {
        again = PermissionProbe::read(permissions);
        return !again.desktopDetail;
    }, 30s));
    EXPECT_EQ(again.rows[4].state, ConsentMark::granted);
}

TEST(LinuxPermissionsIntegration, PermissionsThatGoWhileTheDesktopDoesNotAnswerGoAtOnce)
{
    fakes::PortalShortcutsStandIn portal;
    portal.hang();
    auto permissions = std::make_unique<LinuxPermissions>("/nonexistent", waylandOn(portal.busAddress()));
    EXPECT_TRUE(permissions->states().desktopUnanswered);
    const auto going = Clock::now();
    permissions.reset();
    EXPECT_LT(Clock::now() - going, 1s);
}

} // namespace
} // namespace ostrel
