/*
 * Checks how a probe of five access states becomes the rows and the footer words of the permission
 * list, with a fake standing in for the system.
 */
#include "App/PermissionGrant.hpp"
#include "App/PermissionProbe.hpp"

#include "Platform/Permissions/FakePermissions.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(PermissionProbeTests, LinuxStatesNeverLeaveARelaunchNoticeStanding)
{
    FakePermissions permissions;
    permissions.setStates({AccessState::granted, AccessState::denied, AccessState::unsupported, AccessState::granted,
        AccessState::granted});
    const auto rows = PermissionProbe::read(permissions).rows;
    EXPECT_EQ(rows[1].state, ConsentMark::denied);
    EXPECT_EQ(rows[2].state, ConsentMark::unsupported);
    EXPECT_FALSE(PermissionGrant::needsRelaunch(rows));
    EXPECT_EQ(PermissionGrant::footerTitle(rows), "Grant permissions");

    // Nothing is denied here and an unsupported state asks for nothing, so the footer offers
    // another check and not a grant.
    permissions.setStates({AccessState::unsupported, AccessState::granted, AccessState::granted,
        AccessState::unsupported, AccessState::unsupported});
    EXPECT_EQ(PermissionGrant::footerTitle(PermissionProbe::read(permissions).rows), "Check again");
}

} // namespace
} // namespace ostrel
