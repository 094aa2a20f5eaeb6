#include "Platform/Permissions/LinuxPermissions.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::TestHome;

fs::path node(const fs::path& path, fs::perms perms)
{
    testing::writeText(path, "");
    fs::permissions(path, perms);
    return path;
}

TEST(LinuxPermissionsTests, CameraFollowsTheVideoNodes)
{
    const fs::path dev = TestHome::path() / "dev";
    fs::create_directories(dev);
    EXPECT_EQ(LinuxPermissions::nodes(dev, "video"), AccessState::unsupported);
    if (::geteuid() != 0) {
        node(dev / "video0", fs::perms::none);
        EXPECT_EQ(LinuxPermissions::nodes(dev, "video"), AccessState::denied);
    }
    node(dev / "video1", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(LinuxPermissions::nodes(dev, "video"), AccessState::granted);
    EXPECT_EQ(LinuxPermissions::nodes(dev / "missing", "video"), AccessState::unsupported);
}

TEST(LinuxPermissionsTests, NoDisplayMeansUnsupportedAndTheSoundSocketDecidesTheMicrophone)
{
    const fs::path dev = TestHome::path() / "dev";
    const fs::path runtime = TestHome::path() / "run";
    node(runtime / "pulse" / "native", fs::perms::owner_read | fs::perms::owner_write);
    LinuxPermissions permissions(dev, {{"XDG_RUNTIME_DIR", runtime.string()}});
    const AccessStates states = permissions.states();
    EXPECT_EQ(states.screen, AccessState::unsupported);
    EXPECT_EQ(states.input, AccessState::unsupported);
    EXPECT_EQ(states.accessibility, AccessState::unsupported);
    EXPECT_EQ(states.microphone, AccessState::granted);
    EXPECT_EQ(states.camera, AccessState::unsupported);

    LinuxPermissions elsewhere(dev, {{"PULSE_SERVER", "unix:" + (runtime / "none").string()}});
    EXPECT_EQ(elsewhere.states().microphone, AccessState::unsupported);
}

} // namespace
} // namespace ostrel
