/*
 * Checks how access states are derived from device nodes, environment variables and sysfs entries,
 * all laid out in a temporary home instead of taken from the machine. Each test builds its tree
 * first, then makes a LinuxPermissions from those folders and an environment map and compares what
 * it reports. The Wayland clicks test goes one step further and reads the row as the settings page
 * words it. Because root passes file mode checks, parts of the tests behave differently under
 * root: one check is skipped, and the clicks row is read in a child process without privileges.
 */
#include "Platform/Permissions/LinuxPermissions.hpp"

#include "App/PermissionProbe.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::TestHome;

// The callers rely on the missing parent folders being made here. The mode is set after the write,
// so even a node with no permissions can be created.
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
    // The folder exists but holds no video node, which counts as no camera and not as a refused
    // one.
    EXPECT_EQ(LinuxPermissions::nodes(dev, "video"), AccessState::unsupported);
    // Root can open a node whatever its mode, so a denial shows only for another user.
    if (::geteuid() != 0) {
        node(dev / "video0", fs::perms::none);
        EXPECT_EQ(LinuxPermissions::nodes(dev, "video"), AccessState::denied);
    }
    // One usable node is enough: the result is granted although video0 beside it may still be
    // closed.
    node(dev / "video1", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(LinuxPermissions::nodes(dev, "video"), AccessState::granted);
    EXPECT_EQ(LinuxPermissions::nodes(dev / "missing", "video"), AccessState::unsupported);
}

TEST(LinuxPermissionsTests, NoDisplayMeansUnsupportedAndTheSoundSocketDecidesTheMicrophone)
{
    const fs::path dev = TestHome::path() / "dev";
    const fs::path runtime = TestHome::path() / "run";
    // An ordinary file takes the socket's place and still gives granted, so this reading does not
    // depend on a sound server answering.
    node(runtime / "pulse" / "native", fs::perms::owner_read | fs::perms::owner_write);
    // The map names no display of either kind, which is what makes screen, input and accessibility
    // unsupported. Nothing here creates the device folder, hence no camera.
    LinuxPermissions permissions(dev, {{"XDG_RUNTIME_DIR", runtime.string()}});
    const AccessStates states = permissions.states();
    EXPECT_EQ(states.screen, AccessState::unsupported);
    EXPECT_EQ(states.input, AccessState::unsupported);
    EXPECT_EQ(states.accessibility, AccessState::unsupported);
    EXPECT_EQ(states.microphone, AccessState::granted);
    EXPECT_EQ(states.camera, AccessState::unsupported);
    EXPECT_FALSE(states.clicks) << "under X11 the clicks come from the X server";

    // PULSE_SERVER points to a path where nothing exists, and no runtime folder is given to fall
    // back on.
    LinuxPermissions elsewhere(dev, {{"PULSE_SERVER", "unix:" + (runtime / "none").string()}});
    EXPECT_EQ(elsewhere.states().microphone, AccessState::unsupported);
}

// The buttons of a mouse, and of a keyboard, as sysfs writes them.
constexpr const char* mouseButtons = "1f0000 0 0 0 0";
constexpr const char* keyboardKeys = "fffffffffffffffe";

struct EventNode {
    std::string name;
    const char* buttons; // null: no sysfs entry
    fs::perms perms;
    const char* group; // the node's group when the test runs as root
};

// Lays out `nodes` under `root`/dev/input and their buttons under `root`/sys.
void layOut(const fs::path& root, const std::vector<EventNode>& nodes)
{
    // Made even for an empty list, so the case without devices still has a folder to look through.
    fs::create_directories(root / "dev" / "input");
    for (const EventNode& each : nodes) {
        const fs::path path = node(root / "dev" / "input" / each.name, each.perms);
        // Only root may give a node to any group it likes. A fatal assertion here leaves just this
        // function, so the caller has to check for it.
        if (::geteuid() == 0) {
            const group* owner = ::getgrnam(each.group);
            ASSERT_NE(owner, nullptr) << each.group;
            ASSERT_EQ(::chown(path.c_str(), 0, owner->gr_gid), 0);
        }
        // The sysfs folder carries the same event name as the node, which ties the buttons to the
        // device.
        if (each.buttons)
            testing::writeText(root / "sys" / "class" / "input" / each.name / "device" / "capabilities" / "key",
                std::string(each.buttons) + "\n");
    }
}

// The accessibility row's state and its detail as the settings page reads them on a Wayland desktop,
// read by a user outside the nodes' groups: when the test runs as root, by "nobody" in a child.
std::string clicksRowAsAnotherUser(const fs::path& root)
{
    // The permissions object is built inside the lambda, so in the child everything is opened
    // after the privileges are gone.
    const auto read = [&root] {
        LinuxPermissions permissions(root / "dev", {{"WAYLAND_DISPLAY", "wayland-1"}}, root / "sys");
        const PermissionReading reading = PermissionProbe::read(permissions);
        const PermissionRow& row = reading.rows.at(3);
        return std::string(ConsentMarks::title(row.state)) + " | " + reading.clicksDetail.value_or("(none)");
    };
    if (::geteuid() != 0)
        return read();
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0)
        return "no pipe";
    // Giving up root cannot be undone within a process, so a child does it and the parent stays
    // root for laying out the next cases.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        constexpr uid_t nobody = 65534;
        // The order matters: after setuid the process may no longer change its groups. If a step
        // fails, the text sent back matches no expected row and the test fails.
        const std::string said
            = ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0 ? read() : "could not drop root";
        // The row travels to the parent through the pipe. The child then leaves by _exit, which
        // skips the exit handlers and test teardown it inherited.
        [[maybe_unused]] const ssize_t written = ::write(ends[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    // The parent has closed its own write end by now; otherwise this loop would never see the end
    // of the pipe.
    std::string said;
    char buffer[512];
    for (ssize_t count; (count = ::read(ends[0], buffer, sizeof(buffer))) > 0;)
        said.append(buffer, static_cast<std::size_t>(count));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

TEST(LinuxPermissionsTests, OnWaylandTheClicksRowSaysWhichPointerDevicesCannotBeReadAndWhichGroupToJoin)
{
    const fs::perms everyone = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
        | fs::perms::others_read;
    // Others get nothing, so a user outside the group is shut out while its members could read.
    // That is when the row suggests joining.
    const fs::perms ownGroup = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
        | fs::perms::group_write;
    const fs::perms owner = fs::perms::owner_read | fs::perms::owner_write;
    // Run as root, an unreadable node belongs to the video group (this machine may have no input
    // group); run as another user, its own group, which a mode of none shuts out as well.
    const bool root = ::geteuid() == 0;
    const group* own = ::getgrgid(::getegid());
    // A group without a name is given by its number. The name is copied at once because later
    // group lookups may reuse the storage behind it.
    const std::string video = root ? "video" : (own ? own->gr_name : std::to_string(::getegid()));
    const std::string prefix = "Unsupported | Clicks are not recorded: the desktop gives no pointer position";
    const std::string noDevice = prefix + ", and Ostrel finds no pointer device.";
    const std::string joinVideo = prefix + ", and only the " + video + " group may read the pointer devices (sudo usermod -aG "
        + video + " $USER, then sign in again).";
    struct Case {
        const char* label;
        std::vector<EventNode> nodes;
        std::string row;
    };
    // A device counts as a pointer only when its sysfs entry shows mouse buttons, so a readable
    // keyboard or a mouse without the entry gives "no pointer device". One readable pointer
    // outweighs an unreadable one. For a node only root may read, no group would help, so no group
    // is named.
    const std::vector<Case> cases {
        {"no input devices at all", {}, noDevice},
        {"a keyboard only", {{"event0", keyboardKeys, everyone, "root"}}, noDevice},
        {"a mouse without its sysfs entry", {{"event0", nullptr, everyone, "root"}}, noDevice},
        {"a mouse anyone may read", {{"event3", mouseButtons, everyone, "root"}},
            prefix + "; the pointer's buttons can be read."},
        {"a mouse of the video group", {{"event2", mouseButtons, root ? ownGroup : fs::perms::none, "video"}}, joinVideo},
        {"a mouse only its owner may read",
            {{"event2", mouseButtons, root ? owner : fs::perms::none, "root"}},
            root ? prefix + ", and Ostrel may not read the pointer devices." : joinVideo},
        {"an unreadable mouse and a readable touchpad",
            {{"event4", mouseButtons, root ? ownGroup : fs::perms::none, "video"},
                {"event5", mouseButtons, everyone, "root"}},
            prefix + "; the pointer's buttons can be read."},
    };
    // The unprivileged child needs execute permission on each folder along the path to reach the
    // nodes.
    fs::permissions(TestHome::path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& each = cases[index];
        SCOPED_TRACE(each.label);
        // A folder of its own for each case keeps the nodes of earlier cases out of the reading.
        const fs::path root = TestHome::path() / std::to_string(index);
        ASSERT_NO_FATAL_FAILURE(layOut(root, each.nodes));
        // The sys folder is missing when no node of the case has buttons, hence the check before
        // its mode is changed.
        for (const fs::path& folder : {root, root / "dev", root / "sys"})
            if (fs::exists(folder))
                fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        EXPECT_EQ(clicksRowAsAnotherUser(root), each.row);
    }
}

TEST(LinuxPermissionsTests, OnWaylandTheScreenAndKeysFollowThePortalNeverTheXDisplay)
{
    const fs::path dev = TestHome::path() / "dev";
    // An X display named beside the Wayland one (Xwayland's) is not asked; no bus means no portal.
    std::map<std::string, std::string> environment {{"XDG_SESSION_TYPE", "wayland"},
        {"XDG_RUNTIME_DIR", (TestHome::path() / "run").string()}};
    // Passing on the machine's real X display, if there is one, gives a wrong query something to
    // find. Without one the test still runs.
    if (const char* display = std::getenv("DISPLAY"))
        environment["DISPLAY"] = display;
    LinuxPermissions permissions(dev, environment, TestHome::path() / "sys");
    const AccessStates states = permissions.states();
    EXPECT_EQ(states.screen, AccessState::unsupported);
    EXPECT_EQ(states.input, AccessState::unsupported);
    EXPECT_EQ(states.accessibility, AccessState::unsupported);
    // On Wayland the clicks entry is present even with no device to read, unlike under X11 where
    // it stays empty.
    ASSERT_TRUE(states.clicks);
    EXPECT_EQ(states.clicks->buttons, ClickSources::Buttons::absent);
}

} // namespace
} // namespace ostrel
