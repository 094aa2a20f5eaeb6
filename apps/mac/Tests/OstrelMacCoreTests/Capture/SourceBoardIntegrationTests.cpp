// The source board over the real X server, PulseAudio server and video devices that scripts/test
// starts. Xvfb runs no window manager, so the top-level client windows are the root window's own
// children; the windows here are made by this test and carry the process ids of child processes,
// as an application's windows would. Other tests may show windows at the same time, so every
// check looks only at the windows made here.
#include "Capture/HideOstrel.hpp"

#include "Capture/SourceBoard.hpp"

#include "OstrelCameraKit/CameraDefinition.hpp"
#include "Platform/CaptureDevices/PulseMicrophones.hpp"
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "MachineDevices.hpp"
#include "TestHome.hpp"
#include "XPainter.hpp"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <set>

#include <unistd.h>

namespace ostrel {
namespace {

// Gives a window a living process id that is not the test's own. The process lasts 60 seconds, so
// a test that relies on it has to finish within that time.
std::unique_ptr<ChildProcess> sleeper()
{
    return ChildProcess::launch({"/bin/sleep", {"60"}});
}

class SourceBoardOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // display.
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "scripts/test starts Xvfb and sets DISPLAY";
        ASSERT_TRUE(x.usable());
        // Set before the studio window is made, since both its process id and its class name use
        // it.
        self = static_cast<std::int32_t>(::getpid());
        notes = x.window({.x = 10, .y = 20, .width = 640, .height = 480, .processID = editor->pid(),
            .appClass = "Notepad", .title = "notes.txt"});
        todo = x.window({.x = 700, .y = 20, .width = 400, .height = 300, .processID = editor->pid(),
            .appClass = "Notepad", .title = "todo.md"});
        vault = x.window({.x = 30, .y = 500, .width = 500, .height = 400, .processID = passwords->pid(),
            .appClass = "KeePassXC", .title = "Passwords.kdbx"});
        chat = x.window({.x = 900, .y = 400, .width = 800, .height = 600, .processID = messenger->pid(),
            .appClass = "Slack", .title = "general"});
        // The one window that belongs to the test process itself, standing in for the
        // application's own.
        studio = x.window({.x = 100, .y = 100, .width = 900, .height = 700, .processID = self,
            .appClass = selfName(), .title = "Studio"});
        // Mapped like the listed windows, but only 24 pixels high.
        strip = x.window({.width = 300, .height = 24, .processID = editor->pid(), .appClass = "Notepad",
            .title = "menu"});
        // Large enough, but never mapped, so nothing of it is shown.
        hidden = x.window({.width = 500, .height = 500, .processID = editor->pid(), .appClass = "Notepad",
            .title = "unmapped", .mapped = false});
        // Large and mapped, but marked override-redirect, as menus and tooltips are in X.
        tooltip = x.window({.width = 500, .height = 500, .processID = editor->pid(), .appClass = "Notepad",
            .title = "tooltip", .overrideRedirect = true});
        // Filled last because the ids exist only once the windows have been created.
        ours = {notes, todo, vault, chat, studio, strip, hidden, tooltip};
    }

    // Other test processes show studio windows of their own at the same time.
    [[nodiscard]] std::string selfName() const { return "OstrelMac" + std::to_string(self); }

    // Keeps the order of the list it is given, which the checks on label order and picker order
    // depend on.
    std::vector<ListedWindow> oursOf(const std::vector<ListedWindow>& windows) const
    {
        std::vector<ListedWindow> mine;
        for (const ListedWindow& window : windows) {
            if (ours.count(window.windowID) != 0)
                mine.push_back(window);
        }
        return mine;
    }

    testing::XPainter x;
    // These member initialisers run before SetUp, so the process ids are there when the windows
    // ask for them.
    std::unique_ptr<ChildProcess> editor = sleeper();
    std::unique_ptr<ChildProcess> passwords = sleeper();
    std::unique_ptr<ChildProcess> messenger = sleeper();
    std::int32_t self = 0;
    xcb_window_t notes = 0, todo = 0, vault = 0, chat = 0, studio = 0, strip = 0, hidden = 0, tooltip = 0;
    std::set<std::uint32_t> ours;
    XcbShareableContent content;
};

TEST_F(SourceBoardOnX, ListsTheShownClientWindowsByLabelWithTheirApplications)
{
    SourceBoard board(content, testing::machineCaptureDevices(), FileManager::standard());
    board.refresh(testing::TestHome::path());
    EXPECT_EQ(board.screenStatus(), "");

    const std::vector<ListedWindow> mine = oursOf(board.windows());
    std::vector<std::string> labels;
    for (const ListedWindow& window : mine)
        labels.push_back(window.label());
    // The order is by label, not by creation: the vault was made third and comes first.
    EXPECT_EQ(labels, (std::vector<std::string> {"KeePassXC \u00B7 Passwords.kdbx", "Notepad \u00B7 notes.txt",
                          "Notepad \u00B7 todo.md", selfName() + " \u00B7 Studio", "Slack \u00B7 general"}));
    // Stops the test before mine[1] is read from a list that is too short.
    ASSERT_EQ(mine.size(), 5u);
    // The size comes before the position: 640 by 480 at 10, 20.
    EXPECT_EQ(mine[1], (ListedWindow {notes, "notes.txt", "Notepad", 640, 480, 10, 20}));

    const auto& apps = board.apps();
    for (const char* name : {"KeePassXC", "Notepad", "Slack"})
        EXPECT_NE(std::find(apps.begin(), apps.end(), name), apps.end()) << name;
    // The test's own application is kept out of the application names but still counts among the
    // running ones.
    EXPECT_EQ(std::find(apps.begin(), apps.end(), selfName()), apps.end());
    const auto& running = board.runningApps();
    EXPECT_NE(std::find(running.begin(), running.end(), RunningApp {self, selfName()}), running.end());

    std::vector<std::uint32_t> picker;
    for (const ListedWindow& window : oursOf(board.orderedWindows()))
        picker.push_back(window.windowID);
    // The vault is missing here although the full list has it. The expected order agrees with
    // position, top to bottom and then left to right: 10,20, then 700,20, then 100,100, then
    // 900,400. By creation, chat would come before studio.
    EXPECT_EQ(picker, (std::vector<std::uint32_t> {notes, todo, studio, chat}));
}

TEST_F(SourceBoardOnX, DisplayKeepOutLeavesHiddenPrivateAndOwnWindowsOut)
{
    // One snapshot serves the plan and the window lookup below, so a window opened by another test
    // in between can't make them disagree.
    const ShareableSnapshot snapshot = content.snapshot();
    // The name is given in lower case with spaces around it and must still match the class
    // "Slack".
    const CaptureChoice choice {CaptureChoice::Picture::automatic(), {" slack "}, false, true, true};
    const HideOstrelPlan plan = HideOstrel::displayPlan(choice, self, SourceBoard::hideCandidates(snapshot),
        SourceBoard::hideWindows(snapshot), SourceBoard::runningApps(snapshot));
    ASSERT_EQ(plan.kind, HideOstrelPlan::Kind::applications);
    EXPECT_TRUE(plan.processIDs.count(messenger->pid()));
    // The password application is kept out although the choice does not name it, and so is the
    // test's own process on the next line.
    EXPECT_TRUE(plan.processIDs.count(passwords->pid()));
    EXPECT_TRUE(plan.processIDs.count(self));
    EXPECT_FALSE(plan.processIDs.count(editor->pid()));

    std::set<std::uint32_t> left;
    // Turns the process ids back into windows. The editor is not in the plan, so none of its
    // windows may appear, listed or not.
    for (std::uint32_t id : HideOstrel::fallbackWindowIDs(plan.processIDs, SourceBoard::hideWindows(snapshot), {})) {
        if (ours.count(id))
            left.insert(id);
    }
    EXPECT_EQ(left, (std::set<std::uint32_t> {vault, chat, studio}));
}

// The monitor is defined with xrandr (x11-xserver-utils), as a presenter splitting a wide screen
// would. An X server that keeps no monitor without an output cannot show a second display; the
// test is skipped there.
TEST_F(SourceBoardOnX, ASecondMonitorOnTheScreenIsASecondDisplay)
{
    // The process id keeps test processes that run at the same time from defining the same
    // monitor.
    const std::string name = "OSTREL-TEST-" + std::to_string(self);
    const auto xrandr = [](std::vector<std::string> arguments) {
        auto process = ChildProcess::launch({"/usr/bin/xrandr", std::move(arguments)});
        return process->wait().status;
    };
    const std::size_t before = content.screens().size();
    // In xrandr's geometry this is 960 pixels (254 mm) wide and 1080 pixels (286 mm) high, placed
    // at x 960, y 0; "none" ties it to no output.
    ASSERT_EQ(xrandr({"--setmonitor", name, "960/254x1080/286+960+0", "none"}), 0);
    SourceBoard board(content, testing::machineCaptureDevices(), FileManager::standard());
    board.refresh(testing::TestHome::path());
    // Removed before the first check that could end the test, so a failure leaves no monitor
    // behind for other tests. The board still holds what its refresh read.
    xrandr({"--delmonitor", name});

    const auto& displays = board.displays();
    if (displays.size() == before)
        GTEST_SKIP() << "this X server keeps no monitor defined by xrandr --setmonitor";
    ASSERT_EQ(displays.size(), before + 1);
    const auto virtualMonitor = std::find_if(displays.begin(), displays.end(),
        [&](const ListedDisplay& display) { return display.systemName == name; });
    ASSERT_NE(virtualMonitor, displays.end());
    // The display's id is the X atom of the monitor's name, so the expected value has to be looked
    // up on the running server.
    const xcb_atom_t nameAtom = x.atom(name);
    EXPECT_EQ(*virtualMonitor, (ListedDisplay {nameAtom, 960, 0, 960, 1080, name, "monitor-" + name}));
    EXPECT_EQ(displays.front().originX, 0);
    EXPECT_EQ(board.displayLabel(*virtualMonitor), name);
}

TEST(SourceBoardDevices, PulseSourcesAreMicrophonesAndSoIsADefaultMonitor)
{
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "scripts/test starts PulseAudio and sets PULSE_SERVER";
    const std::string source = "ostrel_test_mic_" + std::to_string(::getpid());
    auto load = ChildProcess::launch({"/usr/bin/pactl", {"load-module", "module-null-source", "source_name=" + source}});
    ASSERT_EQ(load->wait().status, 0) << load->standardError();
    std::string module = load->standardOutput();
    // pactl prints the module's number with a line end. Trimming leaves the bare number that
    // unload-module needs; blank output becomes an empty string, since npos + 1 wraps to 0.
    module.erase(module.find_last_not_of("\n ") + 1);

    // Both lists are read while the module is loaded, and it is unloaded before any check on them,
    // so a failed check leaves no extra source on the server.
    const PulseSourceList sources = PulseMicrophones::list();
    const std::vector<ListedDevice> microphones = SourceBoard::devices(testing::machineCaptureDevices(), CaptureMedia::audio);
    ChildProcess::launch({"/usr/bin/pactl", {"unload-module", module}})->wait();

    const auto listed = [&](const std::string& id) {
        return std::any_of(microphones.begin(), microphones.end(), [&](const ListedDevice& device) { return device.uniqueID == id; });
    };
    EXPECT_TRUE(listed(source));
    // The services' default source is the null sink's monitor: listed, since the default microphone
    // records it (other monitors stay out: PulseMicrophonesIntegration).
    ASSERT_TRUE(sources.defaultSource.has_value());
    EXPECT_TRUE(listed(*sources.defaultSource));
}

TEST(SourceBoardDevices, CameraListingNeverFailsAndNeverOffersTheOwnVirtualCamera)
{
    const std::vector<ListedDevice> cameras = SourceBoard::devices(testing::machineCaptureDevices(), CaptureMedia::video);
    for (const ListedDevice& camera : cameras)
        EXPECT_FALSE(CameraDefinition::isDeviceID(camera.uniqueID));
    // The number of cameras depends on the machine, so an empty list is required only where the
    // first video device is absent.
    if (!std::filesystem::exists("/dev/video0")) {
        EXPECT_TRUE(cameras.empty());
    }
}

} // namespace
} // namespace ostrel
