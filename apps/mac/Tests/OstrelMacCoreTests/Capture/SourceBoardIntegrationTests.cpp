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
#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include <unistd.h>

namespace ostrel {
namespace {

class XWindows {
public:
    XWindows()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XWindows() { xcb_disconnect(m_connection); }

    [[nodiscard]] bool usable() const { return m_root != XCB_NONE; }
    [[nodiscard]] xcb_connection_t* connection() const { return m_connection; }
    [[nodiscard]] xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_window_t make(const std::string& title, std::int32_t processID, const std::string& appClass, std::int16_t x,
        std::int16_t y, std::uint16_t width, std::uint16_t height, bool map = true, bool overrideRedirect = false)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {overrideRedirect ? 1u : 0u};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, x, y, width, height, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
            static_cast<std::uint32_t>(title.size()), title.data());
        const auto pid = static_cast<std::uint32_t>(processID);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        const std::string windowClass = appClass + '\0' + appClass + '\0';
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
            static_cast<std::uint32_t>(windowClass.size()), windowClass.data());
        if (map)
            xcb_map_window(m_connection, window);
        sync();
        return window;
    }

    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
};

std::unique_ptr<ChildProcess> sleeper()
{
    return ChildProcess::launch({"/bin/sleep", {"60"}});
}

class SourceBoardOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "scripts/test starts Xvfb and sets DISPLAY";
        ASSERT_TRUE(x.usable());
        self = static_cast<std::int32_t>(::getpid());
        notes = x.make("notes.txt", editor->pid(), "Notepad", 10, 20, 640, 480);
        todo = x.make("todo.md", editor->pid(), "Notepad", 700, 20, 400, 300);
        vault = x.make("Passwords.kdbx", passwords->pid(), "KeePassXC", 30, 500, 500, 400);
        chat = x.make("general", messenger->pid(), "Slack", 900, 400, 800, 600);
        studio = x.make("Studio", self, selfName(), 100, 100, 900, 700);
        strip = x.make("menu", editor->pid(), "Notepad", 0, 0, 300, 24);
        hidden = x.make("unmapped", editor->pid(), "Notepad", 0, 0, 500, 500, false);
        tooltip = x.make("tooltip", editor->pid(), "Notepad", 0, 0, 500, 500, true, true);
        ours = {notes, todo, vault, chat, studio, strip, hidden, tooltip};
    }

    // Other test processes show studio windows of their own at the same time.
    [[nodiscard]] std::string selfName() const { return "OstrelMac" + std::to_string(self); }

    std::vector<ListedWindow> oursOf(const std::vector<ListedWindow>& windows) const
    {
        std::vector<ListedWindow> mine;
        for (const ListedWindow& window : windows) {
            if (ours.count(window.windowID) != 0)
                mine.push_back(window);
        }
        return mine;
    }

    XWindows x;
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
    SourceBoard board(content, SourceBoard::standardDevices(), FileManager::standard());
    board.refresh(testing::TestHome::path());
    EXPECT_EQ(board.screenStatus(), "");

    const std::vector<ListedWindow> mine = oursOf(board.windows());
    std::vector<std::string> labels;
    for (const ListedWindow& window : mine)
        labels.push_back(window.label());
    EXPECT_EQ(labels, (std::vector<std::string> {"KeePassXC \u00B7 Passwords.kdbx", "Notepad \u00B7 notes.txt",
                          "Notepad \u00B7 todo.md", selfName() + " \u00B7 Studio", "Slack \u00B7 general"}));
    ASSERT_EQ(mine.size(), 5u);
    EXPECT_EQ(mine[1], (ListedWindow {notes, "notes.txt", "Notepad", 640, 480, 10, 20}));

    const auto& apps = board.apps();
    for (const char* name : {"KeePassXC", "Notepad", "Slack"})
        EXPECT_NE(std::find(apps.begin(), apps.end(), name), apps.end()) << name;
    EXPECT_EQ(std::find(apps.begin(), apps.end(), selfName()), apps.end());
    const auto& running = board.runningApps();
    EXPECT_NE(std::find(running.begin(), running.end(), RunningApp {self, selfName()}), running.end());

    std::vector<std::uint32_t> picker;
    for (const ListedWindow& window : oursOf(board.orderedWindows()))
        picker.push_back(window.windowID);
    EXPECT_EQ(picker, (std::vector<std::uint32_t> {notes, todo, studio, chat}));
}

TEST_F(SourceBoardOnX, DisplayKeepOutLeavesHiddenPrivateAndOwnWindowsOut)
{
    const ShareableSnapshot snapshot = content.snapshot();
    const CaptureChoice choice {CaptureChoice::Picture::automatic(), {" slack "}, false, true, true};
    const HideOstrelPlan plan = HideOstrel::displayPlan(choice, self, SourceBoard::hideCandidates(snapshot),
        SourceBoard::hideWindows(snapshot), SourceBoard::runningApps(snapshot));
    ASSERT_EQ(plan.kind, HideOstrelPlan::Kind::applications);
    EXPECT_TRUE(plan.processIDs.count(messenger->pid()));
    EXPECT_TRUE(plan.processIDs.count(passwords->pid()));
    EXPECT_TRUE(plan.processIDs.count(self));
    EXPECT_FALSE(plan.processIDs.count(editor->pid()));

    std::set<std::uint32_t> left;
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
    const std::string name = "OSTREL-TEST-" + std::to_string(self);
    const auto xrandr = [](std::vector<std::string> arguments) {
        auto process = ChildProcess::launch({"/usr/bin/xrandr", std::move(arguments)});
        return process->wait().status;
    };
    const std::size_t before = content.screens().size();
    ASSERT_EQ(xrandr({"--setmonitor", name, "960/254x1080/286+960+0", "none"}), 0);
    SourceBoard board(content, SourceBoard::standardDevices(), FileManager::standard());
    board.refresh(testing::TestHome::path());
    xrandr({"--delmonitor", name});

    const auto& displays = board.displays();
    if (displays.size() == before)
        GTEST_SKIP() << "this X server keeps no monitor defined by xrandr --setmonitor";
    ASSERT_EQ(displays.size(), before + 1);
    const auto virtualMonitor = std::find_if(displays.begin(), displays.end(),
        [&](const ListedDisplay& display) { return display.systemName == name; });
    ASSERT_NE(virtualMonitor, displays.end());
    const xcb_atom_t nameAtom = x.atom(name.c_str());
    EXPECT_EQ(*virtualMonitor, (ListedDisplay {nameAtom, 960, 0, 960, 1080, name, "monitor-" + name}));
    EXPECT_EQ(displays.front().originX, 0);
    EXPECT_EQ(board.displayLabel(*virtualMonitor), name);
}

TEST(SourceBoardDevices, PulseSourcesAreMicrophonesButMonitorsAreNot)
{
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "scripts/test starts PulseAudio and sets PULSE_SERVER";
    const std::string source = "ostrel_test_mic_" + std::to_string(::getpid());
    auto load = ChildProcess::launch({"/usr/bin/pactl", {"load-module", "module-null-source", "source_name=" + source}});
    ASSERT_EQ(load->wait().status, 0) << load->standardError();
    std::string module = load->standardOutput();
    module.erase(module.find_last_not_of("\n ") + 1);

    const PulseSourceList sources = PulseMicrophones::list();
    const std::vector<ListedDevice> microphones = SourceBoard::devices(SourceBoard::standardDevices(), CaptureMedia::audio);
    ChildProcess::launch({"/usr/bin/pactl", {"unload-module", module}})->wait();

    const auto listed = [&](const std::string& id) {
        return std::any_of(microphones.begin(), microphones.end(), [&](const ListedDevice& device) { return device.uniqueID == id; });
    };
    EXPECT_TRUE(listed(source));
    EXPECT_FALSE(listed("ostrel_null.monitor"));
    EXPECT_TRUE(sources.defaultSource.has_value());
}

TEST(SourceBoardDevices, CameraListingNeverFailsAndNeverOffersTheOwnVirtualCamera)
{
    const std::vector<ListedDevice> cameras = SourceBoard::devices(SourceBoard::standardDevices(), CaptureMedia::video);
    for (const ListedDevice& camera : cameras)
        EXPECT_FALSE(CameraDefinition::isDeviceID(camera.uniqueID));
    if (!std::filesystem::exists("/dev/video0")) {
        EXPECT_TRUE(cameras.empty());
    }
}

} // namespace
} // namespace ostrel
