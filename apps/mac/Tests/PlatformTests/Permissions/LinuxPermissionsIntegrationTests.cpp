// The permission rows of a Wayland desktop whose portal does not answer (a stand-in portal on a bus
// of its own, held as a hung portal frontend is): the rows the desktop decides say so and are read
// as usual once it answers, and the quit's cancel ends a reading that waits on it at once.
#include "Platform/Permissions/LinuxPermissions.hpp"

#include "App/PermissionProbe.hpp"
#include "Platform/Portal/PortalConnection.hpp"
#include "PortalShortcutsStandIn.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

std::map<std::string, std::string> waylandOn(const std::string& bus)
{
    return {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}, {"DBUS_SESSION_BUS_ADDRESS", bus}};
}

TEST(LinuxPermissionsIntegration, RowsTheDesktopDecidesSayItDoesNotAnswerUntilItDoes)
{
    fakes::PortalShortcutsStandIn portal;
    LinuxPermissions permissions("/nonexistent", waylandOn(portal.busAddress()));
    const PermissionReading usual = PermissionProbe::read(permissions);
    ASSERT_EQ(usual.rows.size(), 5u);
    EXPECT_EQ(usual.rows[4].state, ConsentMark::granted) << "the stand-in offers global shortcuts";
    EXPECT_EQ(usual.desktopDetail, std::nullopt);

    portal.hang();
    const auto asked = std::chrono::steady_clock::now();
    const PermissionReading held = PermissionProbe::read(permissions);
    // One call's time-out, not one for each question.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, PortalConnection::defaultCallTimeout * 2);
    EXPECT_EQ(held.rows[4].state, ConsentMark::notDetermined);
    EXPECT_EQ(held.desktopDetail, "The desktop does not answer. Ostrel asks it again each time this page opens.");

    portal.answerAgain();
    const PermissionReading again = PermissionProbe::read(permissions);
    EXPECT_EQ(again.rows[4].state, ConsentMark::granted);
    EXPECT_EQ(again.desktopDetail, std::nullopt);
}

// Last in this file: the cancel holds for the rest of the process, as it does for a quitting studio.
TEST(LinuxPermissionsIntegration, TheQuitsCancelEndsAReadingThatWaitsOnTheDesktop)
{
    fakes::PortalShortcutsStandIn portal;
    portal.hang();
    LinuxPermissions permissions("/nonexistent", waylandOn(portal.busAddress()));
    auto reading = std::async(std::launch::async, [&permissions] { return permissions.states(); });
    ASSERT_EQ(reading.wait_for(300ms), std::future_status::timeout) << "the reading waits on the desktop";
    PortalConnection::cancelAll();
    EXPECT_EQ(reading.wait_for(1s), std::future_status::ready);
    const AccessStates states = reading.get();
    EXPECT_NE(states.screen, AccessState::granted);
}

} // namespace
} // namespace ostrel
