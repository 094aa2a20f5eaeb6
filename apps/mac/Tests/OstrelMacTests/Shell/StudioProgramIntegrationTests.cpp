// The built OstrelMac as a person meets it, on the X server of the test services with a home of its
// own (the stream at the ingest has a file of its own): it opens the studio window (saved as a
// screenshot for the record), quits on Ctrl+Q, opens
// the prompter from its menu, keeps a prompter script the catalog refuses in a file at the quit
// and names it at the next start, answers a chord saved in the catalog as a global hot key, quits
// while an upload to a loopback share service crawls, is killed while an export's ffmpeg hangs,
// records a multi-track session with a file per source, is killed during one and salvages it with
// its tracks at the next start, a later start hands its ostrel:// link to the studio that runs
// and ends, and an export, a share and a transcription started on a take's review run to their
// end while the Library shows, and while the window that started them closes, which the window
// left then says; a Stop on the Go Live page ends the session as asked with nothing in the log of
// what the encoder said; a take recorded while the Library shows is offered by no page until a
// kill cuts it off; a review opened from Screens › Review names its movie as it is now.
#include "App/PlatformWords.hpp"
#include "Foregrounder.hpp"
#include "GatedProgram.hpp"
#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/CrashRecovery.hpp"
#include "Library/LibraryFolders.hpp"
#include "Library/LibraryProjects.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Library/ShortcutEdit.hpp"
#include "Live/DestinationSecrets.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "KeyringDaemon.hpp"
#include "LibraryHome.hpp"
#include "Platform/Keychain/Keychain.hpp"
#include "Capture/ProjectSourceList.hpp"
#include "ColourBars.hpp"
#include "MachineDevices.hpp"
#include "NoPlainFile.hpp"
#include "UnreadableMovie.hpp"
#include "OwnMount.hpp"
#include "Platform/CaptureDevices/CaptureDevices.hpp"
#include "Takes/IsoPlan.hpp"
#include "Takes/TakePaths.hpp"
#include "ReferenceEar.hpp"
#include "RunQueueWatch.hpp"
#include "Sanitized.hpp"
#include "SoundPulse.hpp"
#include "TestTone.hpp"
#include "XPainter.hpp"
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "LoopbackHTTPServer.hpp"
#include "ProbedMovie.hpp"
#include "ProcessChildren.hpp"
#include "TakeFixtures.hpp"
#include "QtTestApplication.hpp"
#include "Share/ShareDeskSession.hpp"
#include "Speech/SpeechDesk.hpp"
#include "Share/UploadDeskBookkeeping.hpp"
#include "Share/UploadQueue.hpp"
#include "ShareStandIn.hpp"
#include "SingleInstance.hpp"
#include "SmallTakesLibrary.hpp"
#include "StudioDesk.hpp"
#include "StudioRig.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "Support/HeldFolder.hpp"
#include "Support/NotificationCenter.hpp"
#include "Support/StoredFile.hpp"
#include "TestHome.hpp"
#include "Update/UpdateChannel.hpp"
#include "UpdateFixtures.hpp"
#include "Wait.hpp"
#include "WindowHold.hpp"
#include "XTestInput.hpp"
#include "Kit/Paper.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QScreen>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include <poll.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <deque>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <iostream>
#include <string_view>
#include <thread>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::runOnOwnMount;

// The middle of the amber button in the top `rows` of a window's picture (the recovery offer's
// Open), when one shows. Only the topmost amber band counts: for a moment after the window opens
// its own preview can show the window again, smaller and lower down, with a second Open in it.
std::optional<QPoint> amberButton(const QImage& shot, int rows = 300)
{
    const auto amber = [](const QColor& colour) {
        return colour.red() > 220 && colour.green() > 140 && colour.green() < 210 && colour.blue() < 110;
    };
    for (int y = 0; y < std::min(rows, shot.height()); ++y) {
        int inRow = 0;
        for (int x = 0; x < shot.width(); ++x)
            inRow += amber(shot.pixelColor(x, y)) ? 1 : 0;
        if (inRow >= 20)
            return middleOf(shot, QRect(0, y, shot.width(), 40), 200, amber);
    }
    return std::nullopt;
}

TEST(StudioProgramIntegration, OpensTheStudioWindowAndQuitsOnCtrlQ)
{
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_TRUE(testing::until([&] { return (window = studioWindow(content, studio->pid())).has_value(); }, 20s))
        << studio->standardError();
    EXPECT_EQ(window->frame.width, 1440);
    EXPECT_EQ(window->frame.height, 900);
    ASSERT_TRUE(testing::until([&] { return studio->standardOutput().find("first frame") != std::string::npos; }, 20s))
        << studio->standardOutput();

    // The studio leaves its own window out of the picture: what lies beneath it, the empty screen,
    // shows in the preview once the capture has caught up with the window's mapping.
    const std::filesystem::path file = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots" / "studio-window.png";
    QImage shot;
    ASSERT_TRUE(testing::until([&] {
        shot = screenshot(window->frame, file);
        return !shot.isNull() && testing::near(shot.pixelColor(950, 480), Qt::black);
    }, 10s));
    EXPECT_TRUE(testing::near(shot.pixelColor(20, 500), ZephylTheme::bg())) << "the navigation rail";
    EXPECT_TRUE(testing::near(shot.pixelColor(83, 500), ZephylTheme::line())) << "the rail's edge";

    input.moveTo(static_cast<int>(window->frame.x) + 700, static_cast<int>(window->frame.y) + 400);
    input.button(1, true);
    input.button(1, false);
    pressChord(input, {XK_Control_L, XK_q});
    const auto ended = studio->waitFor(20s);
    ASSERT_TRUE(ended) << "the studio did not quit";
    EXPECT_EQ(*ended, (ProcessExit {0, false})) << studio->standardError();
    const std::filesystem::path log = LegacyPaths {testing::TestHome::path()}.logFile();
    EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "the studio keeps an owner-only log in its data folder";
}

// The left edges of the menus and tooltips mapped on the screen now (override-redirect windows,
// which the window list leaves out).
std::vector<int> openPopups()
{
    std::vector<int> lefts;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return lefts;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* attributes
                = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr);
            const bool popup = attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!popup)
                continue;
            if (xcb_get_geometry_reply_t* geometry
                = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr)) {
                if (geometry->width > 20 && geometry->height > 20)
                    lefts.push_back(geometry->x);
                std::free(geometry);
            }
        }
        std::free(tree);
    }
    xcb_disconnect(connection);
    return lefts;
}

// One of the application's windows by its title, once it is shown.
std::optional<ShareableWindow> titledWindow(ShareableContent& content, pid_t pid, const std::string& title)
{
    for (const ShareableWindow& window : content.snapshot().windows) {
        if (window.owningApplication && window.owningApplication->processID == pid && window.title == title)
            return window;
    }
    return std::nullopt;
}

// The prompter opened through the menu bar by keyboard, as a person without a mouse goes: open the
// first menu, step left onto the last one, Prompter, whose first item is "Open prompter".
std::optional<ShareableWindow> openPrompterFromMenu(ShareableContent& content, testing::XTestInput& input,
    const ChildProcess& studio, const ShareableWindow& window)
{
    input.moveTo(static_cast<int>(window.frame.x) + 22, static_cast<int>(window.frame.y) + 10);
    input.button(1, true);
    input.button(1, false);
    input.sync();
    std::vector<int> popups;
    EXPECT_TRUE(testing::until([&] { return !(popups = openPopups()).empty(); }, 10s)) << "the Ostrel menu opened";
    if (popups.empty())
        return std::nullopt;
    const int first = popups.front();
    pressChord(input, {XK_Left});
    EXPECT_TRUE(testing::until([&] {
        popups = openPopups();
        return popups.size() == 1 && popups.front() > first + 200;
    }, 10s)) << "the last menu, far to the right, opened";
    pressChord(input, {XK_Return});
    std::optional<ShareableWindow> prompter;
    EXPECT_TRUE(testing::until([&] { return (prompter = titledWindow(content, studio.pid(), "Ostrel prompter")).has_value(); },
        20s)) << studio.standardError();
    return prompter;
}

TEST(StudioProgramIntegration, ThePrompterOpensOnTheStudiosScreenAndEveryCloseClosesItInAFreshHome)
{
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    // A fresh home: no project yet, so the prompter's script cannot be saved anywhere.
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const auto frameOf = [](const ShareableWindow& shown) {
        return QRect(static_cast<int>(shown.frame.x), static_cast<int>(shown.frame.y), static_cast<int>(shown.frame.width),
            static_cast<int>(shown.frame.height));
    };
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";

    for (const char* close : {"Escape", "the Close button"}) {
        SCOPED_TRACE(close);
        std::optional<ShareableWindow> prompter;
        ASSERT_NO_FATAL_FAILURE(prompter = openPrompterFromMenu(content, input, *studio, *window));
        ASSERT_TRUE(prompter);
        EXPECT_TRUE(screen.contains(frameOf(*prompter))) << "inside the screen";
        EXPECT_TRUE(frameOf(*window).contains(frameOf(*prompter).center())) << "over the studio window";
        input.moveTo(static_cast<int>(prompter->frame.x) + 300, static_cast<int>(prompter->frame.y) + 100);
        input.button(1, true);
        input.button(1, false);
        input.sync();
        ASSERT_TRUE(testing::until([&] {
            const QImage shot = screenshot(prompter->frame, shots / "prompter-fresh-home-open.png");
            return !shot.isNull() && shot.pixelColor(5, 5) == QColor(0x11, 0x11, 0x11);
        }, 10s)) << "the prompter is drawn";
        (void)screenshot({0, 0, static_cast<double>(screen.width()), static_cast<double>(screen.height())},
            shots / "prompter-fresh-home-screen.png");

        if (std::string(close) == "Escape") {
            pressChord(input, {XK_Escape});
        } else {
            // The Close button sits in the controls' last row, after the pause button.
            input.moveTo(static_cast<int>(prompter->frame.x) + 411, static_cast<int>(prompter->frame.y) + 333);
            input.button(1, true);
            input.button(1, false);
            input.sync();
        }
        EXPECT_TRUE(testing::until([&] { return !titledWindow(content, studio->pid(), "Ostrel prompter"); }, 10s))
            << "the prompter closed";
    }
    const QImage after = screenshot(window->frame, shots / "prompter-fresh-home-closed.png");
    EXPECT_FALSE(after.isNull());

    // Nothing holds the orderly quit back.
    studio->terminate();
    const auto ended = studio->waitFor(30s);
    ASSERT_TRUE(ended) << "the studio did not quit";
    EXPECT_EQ(*ended, (ProcessExit {0, false})) << studio->standardError();
}

TEST(StudioProgramIntegration, ThePrompterMenuOpensThePrompterWindowAndTheSavedPauseChordFires)
{
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const LegacyPaths paths {testing::TestHome::path()};
    // The prompter's script and paused flag belong to the current project: without one the studio
    // refuses every pause with "that project is not in the list" and stores nothing.
    (void)LibraryDesk::noteProject(paths, "talk", "Talk", FileManager::standard());
    (void)LibraryDesk::setShortcut(paths, "pause", "CommandOrControl+Shift+J", FileManager::standard());
    const auto paused = [&paths] { return LibraryDesk::load(paths, FileManager::standard()).prompter.paused; };
    ASSERT_FALSE(paused());
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));

    // The pause chord saved before the start is the studio's hot key wherever the focus is: one press
    // pauses the current project's prompter (and only once: a second path for the same press would
    // resume it again).
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_j});
    ASSERT_TRUE(testing::until(paused, 10s)) << "the saved pause chord did not pause the prompter";
    EXPECT_TRUE(testing::stillFalseAfter([&] { return !paused(); }, 500ms)) << "one press, one pause";

    std::optional<ShareableWindow> prompter;
    ASSERT_NO_FATAL_FAILURE(prompter = openPrompterFromMenu(content, input, *studio, *window));

    // With the prompter on top and in focus the chord resumes it, saved through the loaded script.
    input.moveTo(static_cast<int>(prompter->frame.x) + 200, static_cast<int>(prompter->frame.y) + 100);
    input.button(1, true);
    input.button(1, false);
    input.sync();
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_j});
    ASSERT_TRUE(testing::until([&] { return !paused(); }, 10s)) << "the chord did not reach the open prompter";
    const std::filesystem::path file = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots" / "prompter-window.png";
    // The picture once the prompter, its own #111111 at the corner, is drawn over the studio and its
    // roll scrolls again: two looks in a row differ.
    QImage before;
    ASSERT_TRUE(testing::until([&] {
        prompter = titledWindow(content, studio->pid(), "Ostrel prompter");
        if (!prompter)
            return false;
        const QImage shot = screenshot(prompter->frame, file);
        const QImage roll = shot.copy(0, 0, shot.width(), 200); // above the script editor and its caret
        const bool moving = !before.isNull() && roll != before;
        before = roll;
        return moving && shot.pixelColor(5, 5) == QColor(0x11, 0x11, 0x11);
    }, 10s)) << "the resumed prompter scrolls on top";

    // A script typed in the editor under the roll reaches the project when the studio quits.
    input.moveTo(static_cast<int>(prompter->frame.x) + 100, static_cast<int>(prompter->frame.y) + 238);
    input.button(1, true);
    input.button(1, false);
    pressChord(input, {XK_h});
    pressChord(input, {XK_i});
    studio->terminate();
    const auto ended = studio->waitFor(60s);
    if (!ended)
        studio->kill();
    ASSERT_TRUE(ended.has_value()) << "the studio quits on SIGTERM with the prompter open";
    EXPECT_EQ(LibraryDesk::load(paths, FileManager::standard()).prompter.text, "hi");
}

// Types `text` as a person would, key by key; lower-case letters, digits, "/", "." and "-" only.
void typeText(testing::XTestInput& input, std::string_view text)
{
    for (const char character : text) {
        input.key(static_cast<std::uint32_t>(static_cast<unsigned char>(character)), true);
        input.key(static_cast<std::uint32_t>(static_cast<unsigned char>(character)), false);
    }
    input.sync();
}

// The width and height of the first picture in a window's _NET_WM_ICON; none without one.
std::optional<std::pair<std::uint32_t, std::uint32_t>> windowIconSize(std::uint32_t window)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
    if (!xcb_connection_has_error(connection)) {
        constexpr std::string_view name = "_NET_WM_ICON";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection,
            xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE) {
            xcb_get_property_reply_t* property = xcb_get_property_reply(connection,
                xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 2), nullptr);
            if (property && xcb_get_property_value_length(property) >= 8) {
                const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(property));
                size = std::pair(values[0], values[1]);
            }
            std::free(property);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return size;
}

// The window that has the keyboard's input focus now.
std::uint32_t focusedWindow()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    std::uint32_t focused = 0;
    if (!xcb_connection_has_error(connection)) {
        if (xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)) {
            focused = reply->focus;
            std::free(reply);
        }
    }
    xcb_disconnect(connection);
    return focused;
}

// The quick page's Look tab, as a person uses it: the Replace chip, "Choose image…", a path typed
// into the file dialog; the image lands in the data folder's backgrounds and its thumbnail shows.
// The window carries the studio's mark as its icon.
TEST(StudioProgramIntegration, TheLookTabTakesABackgroundImageChosenInTheFileDialog)
{
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    // A folder whose path the keys can type, gone again however the test ends.
    struct Folder {
        std::filesystem::path path = "/tmp/ostrel-background-" + std::to_string(::getpid());
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() { std::filesystem::remove_all(path); }
    } made;
    const std::filesystem::path& folder = made.path;
    QImage photo(640, 360, QImage::Format_RGB32);
    photo.fill(QColor(30, 140, 220));
    ASSERT_TRUE(photo.save(QString::fromStdString((folder / "beach.png").string())));
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    waitForStudioWindow(content, *studio, window);
    const auto icon = windowIconSize(window->windowID);
    ASSERT_TRUE(icon) << "the window has an icon";
    EXPECT_GE(icon->first, 16u);
    EXPECT_EQ(icon->first, icon->second);

    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    click(input, window->frame, 1221, 53);
    // The chips' row, found down the Blur chip's column: how far down it sits follows the rows above.
    int chips = -1;
    ASSERT_TRUE(testing::until([&] {
        const QImage shot = screenshot(window->frame, shots / "studio-look-tab.png");
        for (int y = 200; y < 450 && chips < 0; ++y) {
            if (testing::near(shot.pixelColor(1223, y), ZephylTheme::raised(), 6))
                chips = y + 10; // the chip's middle
        }
        return chips >= 0;
    }, 10s)) << "the Look tab shows the background chips";
    click(input, window->frame, 1314, chips);
    const auto chosen = [&] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(
                 LegacyPaths {testing::TestHome::path()}.dotOstrel() / "backgrounds", error))
            if (entry.path().extension() == ".png")
                return true;
        return false;
    };
    click(input, window->frame, 1198, chips + 34);
    std::optional<ShareableWindow> dialog;
    ASSERT_TRUE(testing::until([&] {
        return (dialog = titledWindow(content, studio->pid(), "Choose a still image for the program camera background."))
            .has_value();
    }, 10s)) << "the file dialog opened";
    // Keys typed before the name field draws its focus ring would be lost.
    QImage empty;
    ASSERT_TRUE(testing::until([&] {
        empty = screenshot(dialog->frame, shots / "studio-background-file-dialog.png");
        return focusedWindow() == dialog->windowID && testing::near(empty.pixelColor(300, 356), QColor(23, 78, 38), 16);
    }, 10s)) << "the dialog's name field takes the keys";
    // On a busy machine the completer's list may swallow keys typed as it opens, leaving part of the
    // name; each attempt selects the field, types the whole name again and waits for it to hold still.
    // The completer may take the first Return; the dialog takes the next.
    const auto chooseByName = [&] {
        pressChord(input, {XK_Control_L, XK_a});
        typeText(input, (folder / "beach.png").string());
        QImage typed;
        (void)testing::until([&] {
            const QImage previous = typed;
            typed = screenshot(dialog->frame, shots / "studio-background-file-dialog-typed.png");
            return typed != empty && typed == previous;
        }, 5s);
        for (int press = 0; press < 2; ++press) {
            pressChord(input, {XK_Return});
            if (testing::until(chosen, 2s))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(testing::until(chooseByName, 40s)) << "the chosen image was imported";
    ASSERT_TRUE(testing::until([&] {
        const QImage shot = screenshot(window->frame, shots / "studio-look-background-image.png");
        return testing::near(shot.pixelColor(1286, chips + 34), QColor(30, 140, 220), 16);
    }, 10s)) << "its thumbnail shows beside the button";
    // The window takes the keys again once clicked, as after any dialog.
    ASSERT_TRUE(testing::until([&] {
        click(input, window->frame, 700, 120);
        return testing::until([&] { return focusedWindow() == window->windowID; }, 1s);
    }, 10s)) << "the studio window takes the keys again";
    pressChord(input, {XK_Control_L, XK_q});
    ASSERT_TRUE(studio->waitFor(20s)) << "the studio did not quit";
}

TEST(StudioProgramIntegration, SaysItsVersionWithoutADisplayOrALockAndEnds)
{
    // The updater asks an unpacked build for its version before anything moves, beside a running
    // studio and with no X server to rely on.
    std::filesystem::create_directories(testing::TestHome::path() / "runtime");
    SingleInstance running(QString::fromStdString((testing::TestHome::path() / "runtime" / "ostrel").string()));
    ASSERT_TRUE(running.claim());
    ProcessOptions options;
    options.program = testing::builtProgram("OstrelMac");
    options.arguments = {"--version"};
    options.environment = studioEnvironment();
    options.removedEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    const ProcessResult result = runProcess(std::move(options), 20s);
    EXPECT_EQ(result.exit, (ProcessExit {0, false})) << result.error;
    EXPECT_EQ(result.output, std::string("OstrelMac ").append(UpdateChannel::installedVersion()).append("\n"));
}

TEST(StudioProgramIntegration, TheWindowOpensWhileTheCameraServiceIsStillSayingItsVersion)
{
    // A copy of the studio with a camera service beside it that answers --version only once the
    // test lets it: the window must be up while it still waits.
    XcbShareableContent content;
    const std::filesystem::path folder = testing::TestHome::path() / "app";
    std::filesystem::create_directories(folder);
    std::error_code notLinked;
    std::filesystem::create_hard_link(testing::builtProgram("OstrelMac"), folder / "OstrelMac", notLinked);
    if (notLinked)
        std::filesystem::copy_file(testing::builtProgram("OstrelMac"), folder / "OstrelMac");
    testing::writeText(folder / "OstrelCamera",
        "#!/bin/sh\n"
        "here=$(dirname \"$0\")\n"
        "[ \"$1\" = --version ] || exit 1\n"
        ": > \"$here/asked\"\n"
        "while [ ! -e \"$here/answer\" ]; do sleep 0.05; done\n"
        "echo 'Ostrel Camera 1.0 (1)'\n"
        ": > \"$here/answered\"\n");
    std::filesystem::permissions(folder / "OstrelCamera", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(testing::TestHome::path() / "runtime");
    std::filesystem::permissions(testing::TestHome::path() / "runtime", std::filesystem::perms::owner_all);
    const auto studio = ChildProcess::launch({folder / "OstrelMac", {}, studioEnvironment()});
    std::optional<ShareableWindow> window;
    ASSERT_TRUE(testing::until([&] { return (window = studioWindow(content, studio->pid())).has_value(); }, 20s))
        << studio->standardError();
    EXPECT_TRUE(testing::until([&] { return std::filesystem::exists(folder / "asked"); }, 20s))
        << "the version is asked for all the same";

    testing::writeText(folder / "answer", "");
    EXPECT_TRUE(testing::until([&] { return std::filesystem::exists(folder / "answered"); }, 20s))
        << "the service was still waiting to answer, not ended by the studio";
    studio->terminate();
    const auto ended = studio->waitFor(20s);
    ASSERT_TRUE(ended) << "the studio did not quit";
    EXPECT_EQ(*ended, (ProcessExit {0, false})) << studio->standardError();
}

TEST(StudioProgramIntegration, TheHotKeyThatStopsATakeIsNotAKeyOfItsClickListButAKeyTypedDuringItIs)
{
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    click(input, window->frame, 700, 400);

    pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
    std::optional<std::filesystem::path> part;
    ASSERT_TRUE(testing::until([&] { return (part = recordingPart()).has_value(); }, 15s)) << studio->standardError();
    const auto grows = [&] {
        std::error_code error;
        const std::uintmax_t from = std::filesystem::file_size(*part, error);
        return testing::until([&] { return std::filesystem::file_size(*part, error) > from; }, 20s);
    };
    ASSERT_TRUE(grows()) << "the picture clock runs";
    pressChord(input, {XK_x});
    // More of the take is written after the key, so it lies inside the take.
    ASSERT_TRUE(grows());
    ASSERT_TRUE(grows());
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});

    const std::filesystem::path movie = part->parent_path() / part->stem();
    const std::filesystem::path timeline = TakePaths::sibling(movie, "timeline.json");
    nlohmann::json document;
    // The click list is written once, when the take is finished.
    ASSERT_TRUE(testing::until([&] {
        if (std::filesystem::exists(*part) || !std::filesystem::exists(timeline))
            return false;
        document = nlohmann::json::parse(testing::readText(timeline), nullptr, false);
        return document.is_object() && !document.value("events", nlohmann::json::array()).empty();
    }, 30s)) << studio->standardError();
    std::vector<std::string> keys;
    for (const nlohmann::json& event : document.value("events", nlohmann::json::array()))
        if (event.value("kind", "") == "key")
            keys.push_back(event.value("key", ""));
    EXPECT_THAT(keys, ::testing::ElementsAre("x")) << document.dump();

    pressChord(input, {XK_Control_L, XK_q});
    const auto ended = studio->waitFor(60s);
    ASSERT_TRUE(ended) << "the studio did not quit";
}

// A home signed in to the stand-in share service `server`, with one take queued for upload to it:
// the service answers the session and the upload request, and its PUT with `put`.
void queueUploadTo(testing::LoopbackHTTPServer& server, testing::LoopbackHTTPAnswer put)
{
    server.answer("/api/auth/get-session", {.status = 200, .body = R"({"session":{},"user":{"email":"ada@example.org"}})"});
    server.answer("/api/upload", {.status = 200,
        .body = nlohmann::json {{"presignedUrl", server.url("/put/videos/key-1.mp4")}, {"videoUrl", server.url("/v/key-1")},
            {"key", "videos/key-1.mp4"}}.dump()});
    server.answer("/put/videos/key-1.mp4", std::move(put));
    const LegacyPaths paths {testing::TestHome::path()};
    ShareDesk::storeSession(server.url(""), "desk-1", "session-1", "ada@example.org", paths, FileManager::standard());
    const std::filesystem::path movie = testing::TestHome::path() / "take.mp4";
    testing::writeText(movie, std::string(64 * 1024, 'm'));
    const nlohmann::json queue = nlohmann::json::array({{{"id", "5B0C3E7A-1D2F-4A8B-9C6D-0E1F2A3B4C5D"},
        {"path", movie.string()}, {"title", "Take"}, {"state", "queued"}, {"attempts", 0}, {"progress", 0},
        {"manual", true}, {"base", server.url("")}, {"account", "ada@example.org"}}});
    testing::writeText(UploadDesk::file(paths), queue.dump());
}

// How many requests for `path` the server has had.
std::ptrdiff_t requestsTo(const testing::LoopbackHTTPServer& server, const std::string& path)
{
    const auto requests = server.requests();
    return std::count_if(requests.begin(), requests.end(),
        [&path](const testing::LoopbackHTTPRequest& request) { return request.path == path; });
}

TEST(StudioProgramIntegration, QuitsDuringAnUploadThatCrawlsAbortsItsObjectOnTheNextStartAndSweepsWhatACrashLeft)
{
    // The share service takes the movie and then answers two bytes a second: the studio's upload
    // queue sits inside that request when it is asked to quit.
    testing::LoopbackHTTPServer server(120s);
    queueUploadTo(server, {.status = 200, .generatedLength = 100000, .dripBytes = 2, .dripEvery = 1s});
    server.answer("/api/upload/abort", {.status = 200, .body = "{}"});
    const LegacyPaths paths {testing::TestHome::path()};
    // A web copy half made and one made whole when a studio crashed.
    const std::filesystem::path temporary = testing::TestHome::path() / "tmp";
    const std::filesystem::path copies = temporary / ("ostrel-web-copy-" + std::to_string(::geteuid()));
    std::filesystem::create_directories(copies);
    std::filesystem::permissions(copies, std::filesystem::perms::owner_all);
    testing::writeText(copies / "A1.mp4", std::string(4096, 'c'));
    testing::writeText(copies / "B2.mp4", "");
    // And the scratch folder of an export it cut off, beside the take.
    const std::filesystem::path scratch = paths.dotOstrel() / "takes" / ".zephyl-export-Ab12Cd";
    testing::writeText(scratch / "part-0.mp4", std::string(4096, 'p'));

    std::filesystem::create_directories(testing::TestHome::path() / "runtime");
    std::filesystem::permissions(testing::TestHome::path() / "runtime", std::filesystem::perms::owner_all);
    auto environment = studioEnvironment();
    environment["TMPDIR"] = temporary.string();
    const auto sentTo = [&server](const std::string& path) { return requestsTo(server, path); };
    const auto quitWhileUploading = [&](int puts) {
        const auto studio = ChildProcess::launch({testing::builtProgram("OstrelMac"), {}, environment});
        ASSERT_TRUE(testing::until([&] { return sentTo("/put/videos/key-1.mp4") == puts; }, 30s)) << studio->standardError();
        const auto asked = std::chrono::steady_clock::now();
        studio->terminate();
        const auto ended = studio->waitFor(15s);
        ASSERT_TRUE(ended) << "the studio never ended while its upload crawled";
        EXPECT_EQ(*ended, (ProcessExit {0, false})) << studio->standardError();
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s);
    };

    quitWhileUploading(1);
    EXPECT_TRUE(std::filesystem::is_empty(copies)) << "the copies a crash left are swept at start";
    EXPECT_FALSE(std::filesystem::exists(scratch)) << "and so are the export's scratch folders";
    // Cut by the quit, not failed: the next start takes the row up again, and first tells the
    // service to discard the object it was sending.
    auto rows = UploadQueue::load(paths.dotOstrel() / "upload-queue.json", FileManager::standard());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].state, "uploading");
    EXPECT_EQ(rows[0].attempts, 0);
    EXPECT_EQ(rows[0].uploadKey, "videos/key-1.mp4");
    EXPECT_EQ(sentTo("/api/upload/abort"), 0);

    quitWhileUploading(2);
    ASSERT_EQ(sentTo("/api/upload/abort"), 1);
    for (const auto& request : server.requests()) {
        if (request.path == "/api/upload/abort") {
            EXPECT_EQ(nlohmann::json::parse(request.body), (nlohmann::json {{"key", "videos/key-1.mp4"}}));
        }
    }
}

TEST(StudioProgramIntegration, AStudioKilledDuringAnExportLeavesNoFfmpegAndItsScratchIsSweptAtTheNextStart)
{
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    // The studio's ffmpeg hangs once started; the real ffprobe beside it plans the export.
    const std::filesystem::path bin = testing::TestHome::path() / "bin";
    testing::writeText(bin / "ffmpeg", "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 300\n");
    std::filesystem::permissions(bin / "ffmpeg", std::filesystem::perms::owner_all);
    std::filesystem::create_symlink("/usr/bin/ffprobe", bin / "ffprobe");
    const std::string pidFile = (bin / "ffmpeg").string() + ".pid";
    std::filesystem::create_directories(testing::TestHome::path() / "runtime");
    std::filesystem::permissions(testing::TestHome::path() / "runtime", std::filesystem::perms::owner_all);
    auto environment = studioEnvironment();
    environment["FFMPEG_PATH"] = (bin / "ffmpeg").string();
    auto studio = ChildProcess::launch({testing::builtProgram("OstrelMac"), {}, environment});
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    input.moveTo(static_cast<int>(window->frame.x) + 700, static_cast<int>(window->frame.y) + 400);
    input.button(1, true);
    input.button(1, false);

    // A short take, then its review, then "Export file" at the right of the review's bar.
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
    std::optional<std::filesystem::path> part;
    ASSERT_TRUE(testing::until([&] { return (part = recordingPart()).has_value(); }, 15s)) << studio->standardError();
    const std::uintmax_t opened = std::filesystem::file_size(*part);
    ASSERT_TRUE(testing::until([&] {
        std::error_code error;
        return std::filesystem::file_size(*part, error) > opened;
    }, 10s));
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
    const std::filesystem::path movie = part->parent_path() / part->stem();
    ASSERT_TRUE(testing::until([&] { return std::filesystem::exists(movie) && !std::filesystem::exists(*part); }, 30s));
    const std::filesystem::path shot = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots" / "studio-review-export.png";
    const int exportX = static_cast<int>(window->frame.x + window->frame.width) - 139;
    const int exportY = static_cast<int>(window->frame.y) + 48;
    const bool started = testing::until([&] {
        input.moveTo(exportX, exportY);
        input.button(1, true);
        input.button(1, false);
        input.sync();
        // Long enough for the plan's ffprobe: a second click would land on Cancel.
        return testing::until([&] { return !testing::readText(pidFile).empty(); }, 10s);
    }, 30s);
    (void)screenshot(window->frame, shot);
    ASSERT_TRUE(started) << "the export did not start; see " << shot;
    const auto hung = static_cast<pid_t>(std::stol(testing::readText(pidFile)));
    std::vector<std::filesystem::path> scratch;
    for (const auto& entry : std::filesystem::directory_iterator(movie.parent_path())) {
        if (entry.path().filename().string().starts_with(".zephyl-export-"))
            scratch.push_back(entry.path());
    }
    ASSERT_EQ(scratch.size(), 1u) << "the export works in a scratch folder beside the take";

    studio->kill();
    (void)studio->wait();
    EXPECT_TRUE(testing::until([&] { return ::kill(hung, 0) != 0; }, 5s)) << "ffmpeg lives on after the studio";
    if (::kill(hung, 0) == 0)
        ::kill(hung, SIGKILL);

    // The next start sweeps the scratch folder the killed export left. The take was saved whole
    // before its review opened, so what it offers again is the review, as an edit, never as a
    // recording that did not finish.
    std::filesystem::remove(pidFile);
    studio = ChildProcess::launch({testing::builtProgram("OstrelMac"), {}, environment});
    EXPECT_TRUE(testing::until([&] { return !std::filesystem::exists(scratch[0]); }, 20s)) << scratch[0];
    const LegacyPaths paths {testing::TestHome::path()};
    std::vector<LibraryRecovery> offers;
    EXPECT_TRUE(testing::until([&] {
        offers = LibraryDesk::load(paths, FileManager::standard()).recovery;
        return !offers.empty();
    }, 20s)) << studio->standardError();
    for (const LibraryRecovery& offer : offers)
        EXPECT_EQ(offer.kind, "edit") << offer.path;
    studio->terminate();
    EXPECT_TRUE(studio->waitFor(20s));
}

// Starts the studio again after a kill cut off the take being written to `part`: the start
// finishes the .part into a movie that plays as long as what was recorded, lists it in the
// library and offers it.
void restartAfterTheKill(const std::filesystem::path& part, std::unique_ptr<ChildProcess>& studio)
{
    const std::filesystem::path movie = part.parent_path() / part.stem();
    const auto recorded = testing::probe(part);
    ASSERT_TRUE(recorded) << "the kill leaves a .part that reads";
    ASSERT_FALSE(std::filesystem::exists(movie));

    studio = startStudio();
    ASSERT_TRUE(testing::until([&] { return std::filesystem::exists(movie) && !std::filesystem::exists(part); }, 30s))
        << "the start finishes the .part into its movie";
    const auto saved = testing::probe(movie);
    ASSERT_TRUE(saved) << "ffprobe reads the salvaged take";
    EXPECT_TRUE(saved->first("video"));
    EXPECT_TRUE(saved->first("audio"));
    EXPECT_NEAR(saved->duration, recorded->duration, 1.0) << "at most the fragment the kill cut short is lost";
    EXPECT_TRUE(testing::indexComesFirst(movie));
    EXPECT_EQ(testing::decodeErrors(movie), "");
    const LibraryView library = LibraryDesk::load(LegacyPaths {testing::TestHome::path()}, FileManager::standard());
    EXPECT_TRUE(std::any_of(library.takes.begin(), library.takes.end(),
        [&](const LibraryTake& take) { return take.path == movie.string(); })) << "the library lists the take";
    ASSERT_EQ(library.recovery.size(), 1u);
    EXPECT_EQ(library.recovery[0].path, movie.string()) << "the take is offered";
}

// The recovery offer over the record page of a studio started after a kill; then it quits.
void expectTheOfferAndQuit(XcbShareableContent& content, ChildProcess& studio, const std::filesystem::path& shot)
{
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, studio, window));
    EXPECT_TRUE(testing::until([&] { return amberButton(screenshot(window->frame, shot)).has_value(); }, 20s))
        << "the recovery offer is shown";
    studio.terminate();
    if (!studio.waitFor(60s))
        studio.kill();
}

TEST(StudioProgramIntegration, ATakeCutOffByAKillIsSalvagedAtTheNextStartAndItsOfferOpensIt)
{
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const LegacyPaths paths {testing::TestHome::path()};
    std::optional<std::filesystem::path> part;
    {
        const auto studio = startStudio();
        std::optional<ShareableWindow> window;
        ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
        input.moveTo(static_cast<int>(window->frame.x) + 700, static_cast<int>(window->frame.y) + 400);
        input.button(1, true);
        input.button(1, false);
        pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
        ASSERT_TRUE(testing::until([&] { return (part = recordingPart()).has_value(); }, 15s)) << studio->standardError();
        ASSERT_TRUE(testing::until([&] {
            const auto growing = testing::probe(*part);
            return growing && growing->duration >= 4.0;
        }, 20s)) << "the take is written a fragment at a time";
        studio->kill();
        EXPECT_EQ(studio->wait(), (ProcessExit {128 + SIGKILL, true}));
    }
    const std::filesystem::path movie = part->parent_path() / part->stem();
    std::unique_ptr<ChildProcess> studio;
    ASSERT_NO_FATAL_FAILURE(restartAfterTheKill(*part, studio));

    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    // The offer's card over the record page, found by its amber Open button.
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    std::optional<QPoint> open;
    ASSERT_TRUE(testing::until([&] {
        const QImage shot = screenshot(window->frame, shots / "salvaged-take-offer.png");
        return (open = amberButton(shot)).has_value();
    }, 20s)) << "the recovery offer is shown";
    input.moveTo(static_cast<int>(window->frame.x) + open->x(), static_cast<int>(window->frame.y) + open->y());
    input.button(1, true);
    input.button(1, false);
    input.sync();
    ASSERT_TRUE(testing::until([&] { return LibraryDesk::load(paths, FileManager::standard()).recovery.empty(); }, 10s))
        << "Open accepts the offer";
    QImage opened;
    ASSERT_TRUE(testing::until([&] {
        opened = screenshot(window->frame, shots / "salvaged-take-opened.png");
        return !opened.isNull() && !amberButton(opened).has_value();
    }, 10s)) << "the offer leaves the screen";
    // Back from the opened take to the library's cards.
    input.moveTo(static_cast<int>(window->frame.x) + 361, static_cast<int>(window->frame.y) + 49);
    input.button(1, true);
    input.button(1, false);
    input.sync();
    ASSERT_TRUE(testing::until([&] {
        const QImage cards = screenshot(window->frame, shots / "salvaged-take-card.png");
        return !cards.isNull() && !testing::near(cards.pixelColor(726, 466), Qt::black);
    }, 10s)) << "the player gives way to the cards";

    studio->terminate();
    const auto ended = studio->waitFor(60s);
    if (!ended)
        studio->kill();
    ASSERT_TRUE(ended.has_value());
}

TEST(StudioProgramIntegration, ALiveTakeCutOffByAKillIsSalvagedAndOfferedAtTheNextStart)
{
    if (const auto missing = liveServicesMissing())
        GTEST_SKIP() << *missing;
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    // One destination at the ingest of the test services, turned on, its key in the keyring the
    // studio asks.
    const testing::KeyringDaemon keyring;
    ASSERT_NO_THROW(testing::waitUntilWritable(Keychain::standard()));
    const std::string ingest = ingestDestination("salvaged");

    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    std::optional<std::filesystem::path> part;
    {
        const auto studio = startStudio();
        std::optional<ShareableWindow> window;
        ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
        ASSERT_NO_FATAL_FAILURE(pressGoLive(input, window->frame, shots / "live-before-kill.png"));
        ASSERT_TRUE(testing::until([&] { return (part = recordingPart()).has_value(); }, 30s))
            << "going live records the live take\n" << studio->standardError();
        ASSERT_TRUE(testing::until([&] {
            const auto growing = testing::probe(*part);
            return growing && growing->duration >= 4.0;
        }, 30s)) << "the live take is written a fragment at a time";
        const ProcessResult sent = runProcess({.program = "/usr/bin/ffprobe", .arguments = {"-v", "error",
            "-rw_timeout", "5000000", "-show_entries", "stream=codec_name", "-of", "csv=p=0", ingest + "/salvaged"}}, 15s);
        EXPECT_NE(sent.output.find("h264"), std::string::npos) << "the ingest receives the stream " << sent.error;
        (void)screenshot(window->frame, shots / "live-killed.png");
        studio->kill();
        EXPECT_EQ(studio->wait(), (ProcessExit {128 + SIGKILL, true}));
    }
    std::unique_ptr<ChildProcess> studio;
    ASSERT_NO_FATAL_FAILURE(restartAfterTheKill(*part, studio));
    expectTheOfferAndQuit(content, *studio, shots / "salvaged-live-offer.png");
}

// The SHA-256 of each file that is there, by path.
std::map<std::string, std::string> digests(const std::vector<std::filesystem::path>& files)
{
    std::map<std::string, std::string> found;
    for (const auto& file : files)
        if (std::filesystem::exists(file))
            found[file.string()] = testing::sha256Hex(testing::readText(file));
    return found;
}

// Leaves `left` bytes free on the volume of `folder`, with one filler file there.
void leaveFree(const std::filesystem::path& folder, std::uintmax_t left)
{
    const std::filesystem::path filler = folder / "filler";
    std::filesystem::remove(filler);
    const std::uintmax_t free = std::filesystem::space(folder).available;
    ASSERT_GT(free, left);
    testing::writeText(filler, std::string(free - left, 'x'));
}

// Ends the studio as SIGTERM does, within a minute.
void endStudio(ChildProcess& studio)
{
    studio.terminate();
    const auto ended = studio.waitFor(60s);
    if (!ended)
        studio.kill();
    ASSERT_TRUE(ended.has_value());
}

// Ends the studio as SIGTERM does and expects its orderly end: status 0 within a minute.
void expectOrderlyEnd(ChildProcess& studio)
{
    studio.terminate();
    const auto ended = studio.waitFor(60s);
    if (!ended)
        studio.kill();
    ASSERT_TRUE(ended.has_value()) << studio.standardError();
    EXPECT_EQ(*ended, (ProcessExit {0, false})) << studio.standardError();
}

// Whether the inspector shows an amber note about `row` of the window (within 20 pixels either
// way, as the rows above it may be a line taller or shorter).
bool amberNoteShown(const QImage& shot, int row)
{
    for (int x = 1140; x < 1300; ++x)
        for (int y = row - 20; y < row + 20; ++y)
            if (testing::near(shot.pixelColor(x, y), ZephylTheme::amber(), 40))
                return true;
    return false;
}

// The child side of AFullDiskStopsTheTakeAtOnceAndKeepsWhatWasWritten: the studio's home is the
// small tmpfs the parent mounted at OSTREL_TEST_SMALL_DISK, in a mount namespace of its own.
TEST(StudioProgramIntegration, DISABLED_RecordsOnASmallDisk)
{
    const char* disk = std::getenv("OSTREL_TEST_SMALL_DISK");
    ASSERT_TRUE(disk) << "started by AFullDiskStopsTheTakeAtOnceAndKeepsWhatWasWritten";
    const std::filesystem::path home(disk);
    const LegacyPaths paths {home};
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const std::filesystem::path earlier = paths.dotOstrel() / "take-earlier" / "take-earlier.mp4";
    testing::writeText(earlier, "an earlier take's bytes");
    testing::writeText(paths.settingsFile(), R"({"auto_upload": false})");
    // A catalog with a folder of the presenter's in it.
    (void)LibraryDesk::addFolder(paths, "Talks", "", FileManager::standard());

    const auto studio = startStudio({}, home);
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    input.moveTo(static_cast<int>(window->frame.x) + 700, static_cast<int>(window->frame.y) + 400);
    input.button(1, true);
    input.button(1, false);
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    const std::vector<std::filesystem::path> kept {paths.settingsFile(), earlier};
    const auto others = digests(kept);
    ASSERT_EQ(others.size(), 2u) << "the settings and the earlier take are there";
    // Each take adds to the catalog; what the full disk must not do is damage it or lose its rows.
    const auto catalog = [&] {
        const LibraryView library = LibraryDesk::load(paths, FileManager::standard());
        return std::pair(library.folders, library.note);
    };
    const auto cataloged = catalog();
    ASSERT_EQ(cataloged.first.size(), 1u) << "the catalog holds the folder";

    // The catalog reads, and no longer offers the take as one a crash cut off: it was kept.
    const auto offered = [&](const std::filesystem::path& take, const std::string& kind) {
        const LibraryView library = LibraryDesk::load(paths, FileManager::standard());
        return std::any_of(library.recovery.begin(), library.recovery.end(),
            [&](const auto& item) { return item.path == take.string() && item.kind == kind; });
    };
    // The one-line amber "Saving the recording." in the inspector gives way to the two lines that
    // say why the take stopped ("Recording stopped: No space left on device. What was recorded
    // until then is saved.").
    const auto stopNoteShown = [](const QImage& shot) { return amberNoteShown(shot, 450); };
    const std::string stoppedAndSaved = "Recording stopped: No space left on device. What was recorded until then is saved.";
    const auto timesSaidOf = [&](const std::string& line) {
        std::size_t count = 0;
        for (std::size_t at = 0; (at = studio->standardError().find(line, at)) != std::string::npos; ++at)
            ++count;
        return count;
    };
    const auto timesSaid = [&] { return timesSaidOf(stoppedAndSaved); };
    std::set<std::filesystem::path> seen;

    // 0. No room at all: the press is refused at once with the system's reason, in amber, and
    // leaves no ".part" and no take open in the recovery journal, press after press.
    leaveFree(home, 0);
    const std::string refused = "Recording did not start: No space left on device.";
    const auto anyPart = [&] {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
            if (entry.path().extension() == ".part")
                return true;
        return false;
    };
    const auto openInJournal = [&] {
        return CrashRecovery::read(paths.recordingFolder(std::nullopt), FileManager::standard()).size();
    };
    for (std::size_t press = 1; press <= 2; ++press) {
        pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
        EXPECT_TRUE(testing::until([&] { return timesSaidOf(refused) == press; }, 15s)) << studio->standardError();
        EXPECT_TRUE(testing::until([&] {
            return stopNoteShown(screenshot(window->frame, shots / "full-disk-refused.png"));
        }, 10s));
        EXPECT_FALSE(anyPart());
        EXPECT_EQ(openInJournal(), 0u);
    }
    EXPECT_EQ(digests(kept), others);
    EXPECT_EQ(catalog(), cataloged);

    // 1. The disk fills while the take records, wherever in a fragment the last write falls: the
    // studio stops the take by itself, and the fragments written whole before become the take,
    // which reads and decodes to its end without one error.
    for (const std::uintmax_t left : {48u * 1024, 120u * 1024, 200u * 1024}) {
        SCOPED_TRACE(fmt::format("{} KiB left", left / 1024));
        leaveFree(home, left);
        const std::size_t saidBefore = timesSaid();
        pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
        std::optional<std::filesystem::path> part;
        ASSERT_TRUE(testing::until([&] {
            part = recordingPart(home);
            return part && !seen.contains(*part);
        }, 15s)) << studio->standardError();
        seen.insert(*part);
        const std::filesystem::path movie = part->parent_path() / part->stem();
        // Nothing is pressed: the full disk ends the take.
        ASSERT_TRUE(testing::until([&] { return !std::filesystem::exists(*part) && std::filesystem::exists(movie); }, 60s))
            << "the take stopped by itself\n" << studio->standardError();
        EXPECT_TRUE(testing::until([&] {
            return stopNoteShown(screenshot(window->frame, shots / fmt::format("full-disk-stopped-{}k.png", left / 1024)));
        }, 10s));
        EXPECT_TRUE(testing::until([&] { return timesSaid() > saidBefore; }, 10s)) << studio->standardError();
        const auto full = testing::probe(movie);
        ASSERT_TRUE(full) << "ffprobe reads what was written";
        EXPECT_TRUE(full->first("video"));
        EXPECT_GT(full->duration, 0.0);
        EXPECT_EQ(testing::decodeErrors(movie), "") << std::filesystem::file_size(movie) << " bytes kept";
        EXPECT_EQ(digests(kept), others);
        EXPECT_EQ(catalog(), cataloged);
        EXPECT_TRUE(testing::until([&] { return !offered(movie, "recording"); }, 5s));
    }

    // A take recorded on the small disk and stopped once `written` seconds of it are there: its
    // movie plays, and nothing else on the disk changed.
    const auto recordAndStop = [&](double written, const std::string& shot, std::filesystem::path& stopped,
                                   std::optional<testing::ProbedMovie>& saved) {
        pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
        std::optional<std::filesystem::path> next;
        ASSERT_TRUE(testing::until([&] {
            next = recordingPart(home);
            return next && !seen.contains(*next) && std::filesystem::file_size(*next) > 0;
        }, 15s)) << studio->standardError();
        seen.insert(*next);
        ASSERT_TRUE(testing::until([&] {
            const auto growing = testing::probe(*next);
            return growing && growing->duration > 0.0 && growing->duration >= written;
        }, 20s));
        pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
        stopped = next->parent_path() / next->stem();
        ASSERT_TRUE(testing::until([&] { return !std::filesystem::exists(*next) && std::filesystem::exists(stopped); }, 30s));
        (void)screenshot(window->frame, shots / shot);
        saved = testing::probe(stopped);
        ASSERT_TRUE(saved) << "ffprobe reads the take";
        EXPECT_TRUE(saved->first("video"));
        EXPECT_EQ(testing::decodeErrors(stopped), "");
        EXPECT_EQ(digests(kept), others);
        EXPECT_EQ(catalog(), cataloged);
        EXPECT_TRUE(testing::until([&] { return !offered(stopped, "recording"); }, 5s)) << "the take saved";
    };

    // 2. Room for the take but not for a fast-start copy of it: Stop keeps the fragmented movie.
    leaveFree(home, 256 * 1024);
    std::filesystem::path stopped;
    std::optional<testing::ProbedMovie> saved;
    ASSERT_NO_FATAL_FAILURE(recordAndStop(1.0, "small-disk-saved.png", stopped, saved));
    EXPECT_GE(saved->duration, 1.0);

    // 3. 64 KB left and Stop as soon as the first fragment is written, long before the disk fills.
    leaveFree(home, 64 * 1024);
    ASSERT_NO_FATAL_FAILURE(recordAndStop(0.0, "small-disk-stopped-early.png", stopped, saved));
    EXPECT_LT(std::filesystem::file_size(stopped), 64u * 1024) << "stopped before the disk filled";
    ASSERT_NO_FATAL_FAILURE(endStudio(*studio));
}

TEST(StudioProgramIntegration, AFullDiskStopsTheTakeAtOnceAndKeepsWhatWasWritten)
{
    runOnOwnMount(R"(mount -t tmpfs -o size=30m tmpfs "$0")", "DISABLED_RecordsOnASmallDisk", 240s);
}

// What the recovery journal and the catalog still hold open of `movie`: its journal items and its
// recovery rows.
std::pair<std::size_t, std::size_t> openEntriesOf(const std::filesystem::path& home, const std::filesystem::path& movie)
{
    const LegacyPaths paths {home};
    std::size_t items = 0;
    for (const CrashRecovery::Item& item : CrashRecovery::read(paths.recordingFolder(std::nullopt), FileManager::standard()))
        items += item.path == movie.string() ? 1 : 0;
    std::size_t rows = 0;
    for (const LibraryRecovery& offer : LibraryDesk::load(paths, FileManager::standard()).recovery)
        rows += offer.path == movie.string() ? 1 : 0;
    return {items, rows};
}

// A studio started again on `home` after a take ended whole: it offers nothing (no banner shows
// while a start with an offer shows one, as ATakeCutOffByAKill… finds), and the take is listed and
// plays, longer than `least` seconds, to its end; then the studio quits. The screenshots are named
// after `shot`.
void expectNoOfferAndTheTakeListed(const std::filesystem::path& home, const std::filesystem::path& movie,
    double least, const std::string& shot)
{
    XcbShareableContent content;
    const auto studio = startStudio({}, home);
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    EXPECT_FALSE(testing::until([&] { return amberButton(screenshot(window->frame, shots / (shot + ".png"))).has_value(); }, 10s))
        << "a recovery offer is shown; see " << shots / (shot + ".png");
    EXPECT_EQ(openEntriesOf(home, movie), std::pair(std::size_t {0}, std::size_t {0}));
    const LibraryView library = LibraryDesk::load(LegacyPaths {home}, FileManager::standard());
    EXPECT_TRUE(std::any_of(library.takes.begin(), library.takes.end(),
        [&](const LibraryTake& take) { return take.path == movie.string(); })) << "the library lists the take";
    const auto saved = testing::probe(movie);
    ASSERT_TRUE(saved) << "ffprobe reads the take";
    EXPECT_TRUE(saved->first("video"));
    EXPECT_GT(saved->duration, least);
    EXPECT_EQ(testing::decodeErrors(movie), "");
    ASSERT_NO_FATAL_FAILURE(expectOrderlyEnd(*studio));
}

// A take recorded for some five seconds and ended each way a take can end without its Stop: a
// quit (SIGTERM, as a logout sends, or Ostrel › Quit) finishes it, so its entry is closed and the
// next start offers nothing; a kill cuts it off, and the next start salvages it and offers it.
TEST(StudioProgramIntegration, OnlyATakeAKillCutOffIsOfferedAtTheNextStart)
{
    enum class End { sigterm, menu, sigkill };
    const struct {
        const char* label;
        End end;
        bool offered;
    } ends[] = {
        {"SIGTERM", End::sigterm, false},
        {"Ostrel > Quit", End::menu, false},
        {"SIGKILL", End::sigkill, true},
    };
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const std::filesystem::path home = testing::TestHome::path();
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    for (const auto& each : ends) {
        SCOPED_TRACE(each.label);
        std::filesystem::remove_all(LegacyPaths {home}.dotOstrel());
        std::optional<std::filesystem::path> part;
        {
            const auto studio = startStudio({}, home);
            std::optional<ShareableWindow> window;
            ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
            click(input, window->frame, 700, 400);
            pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
            ASSERT_TRUE(testing::until([&] { return (part = recordingPart(home)).has_value(); }, 15s)) << studio->standardError();
            ASSERT_TRUE(testing::until([&] {
                const auto growing = testing::probe(*part);
                return growing && growing->duration >= 5.0;
            }, 30s)) << "the take is written a fragment at a time";
            switch (each.end) {
            case End::sigterm:
                studio->terminate();
                break;
            case End::menu:
                // The application menu, then its last item, Quit.
                click(input, window->frame, 22, 10);
                pressChord(input, {XK_Up});
                pressChord(input, {XK_Return});
                break;
            case End::sigkill:
                studio->kill();
                break;
            }
            const auto ended = studio->waitFor(60s);
            if (!ended)
                studio->kill();
            ASSERT_TRUE(ended) << studio->standardError();
            const ProcessExit expected = each.offered ? ProcessExit {128 + SIGKILL, true} : ProcessExit {0, false};
            EXPECT_EQ(*ended, expected) << studio->standardError();
        }
        const std::filesystem::path movie = part->parent_path() / part->stem();
        if (each.offered) {
            EXPECT_EQ(openEntriesOf(home, movie).first, 1u) << "the kill leaves the take open in the journal";
            std::unique_ptr<ChildProcess> studio;
            ASSERT_NO_FATAL_FAILURE(restartAfterTheKill(*part, studio));
            expectTheOfferAndQuit(content, *studio, shots / "take-ended-by-a-kill-offer.png");
            continue;
        }
        EXPECT_TRUE(std::filesystem::exists(movie) && !std::filesystem::exists(*part)) << "the quit finished the take";
        EXPECT_EQ(openEntriesOf(home, movie), std::pair(std::size_t {0}, std::size_t {0}))
            << "the quit closed the take's entry";
        ASSERT_NO_FATAL_FAILURE(expectNoOfferAndTheTakeListed(home, movie, 4.5, "take-ended-by-a-quit-next-start"));
    }
}

// The child side of ATakeAFullDiskEndedIsNotOfferedAtTheNextStart: the studio's home is the small
// tmpfs the parent mounted at OSTREL_TEST_SMALL_DISK.
TEST(StudioProgramIntegration, DISABLED_EndsATakeOnAFullDiskWithNoRoomForTheCatalog)
{
    const char* disk = std::getenv("OSTREL_TEST_SMALL_DISK");
    ASSERT_TRUE(disk) << "started by ATakeAFullDiskEndedIsNotOfferedAtTheNextStart";
    const std::filesystem::path home(disk);
    const LegacyPaths paths {home};
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    testing::writeText(paths.settingsFile(), R"({"auto_upload": false})");
    // A library of many discarded takes: its catalog (some 3 MB) is far larger than the last
    // fragment the full disk cuts off the take, so the stop finds no room to write it again.
    (void)LibraryDesk::addFolder(paths, "Talks", "", FileManager::standard());
    const std::filesystem::path catalogFile = paths.catalogFile(std::nullopt);
    nlohmann::json catalog = nlohmann::json::parse(testing::readText(catalogFile));
    for (int index = 0; index < 30000; ++index)
        catalog["discarded"].push_back(fmt::format("{}/takes/2020/01/01/take-2020-01-01-{:04}/a-take-long-gone-{:06}.mp4",
            paths.dotOstrel().string(), index % 10000, index));
    testing::writeText(catalogFile, catalog.dump(2));
    ASSERT_GT(std::filesystem::file_size(catalogFile), 3u << 20);

    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    std::filesystem::path movie;
    {
        const auto studio = startStudio({}, home);
        std::optional<ShareableWindow> window;
        ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
        click(input, window->frame, 700, 400);
        pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
        std::optional<std::filesystem::path> part;
        ASSERT_TRUE(testing::until([&] { return (part = recordingPart(home)).has_value(); }, 15s)) << studio->standardError();
        movie = part->parent_path() / part->stem();
        ASSERT_TRUE(testing::until([&] {
            return openEntriesOf(home, movie) == std::pair(std::size_t {1}, std::size_t {1});
        }, 15s)) << "the take is open in the journal and the catalog";
        // Then the disk fills as the take records (another program's download, say).
        ASSERT_NO_FATAL_FAILURE(leaveFree(home, 48u * 1024));
        ASSERT_TRUE(testing::until([&] { return !std::filesystem::exists(*part) && std::filesystem::exists(movie); }, 60s))
            << "the full disk stopped the take\n" << studio->standardError();
        // The page says in one sentence that the take is saved and, in the studio's words, why the
        // library could not note it yet; the library's own words never show.
        const std::string unwritten = "studio-catalog.json in " + catalogFile.parent_path().string()
            + " could not be written: No space left on device.";
        EXPECT_TRUE(testing::until([&] {
            return studio->standardError().find("What was recorded until then is saved, but the library could not note it: "
                       + unwritten + "\n") != std::string::npos;
        }, 10s)) << studio->standardError();
        std::istringstream said(studio->standardError());
        for (std::string line; std::getline(said, line);) {
            if (line.find("Recording stopped") != std::string::npos || line.find("recovery entry") != std::string::npos) {
                EXPECT_EQ(line.find("filesystem error"), std::string::npos) << line;
            }
        }
        // What the studio called saved is not offered as unfinished, now or later.
        EXPECT_FALSE(testing::until([&] { return amberButton(screenshot(window->frame, shots / "full-disk-take-no-offer.png")).has_value(); }, 5s))
            << "the take is offered; see " << shots / "full-disk-take-no-offer.png";
        // Room again: the take's entry is closed without anything pressed.
        std::filesystem::remove(home / "filler");
        EXPECT_TRUE(testing::until([&] {
            return openEntriesOf(home, movie) == std::pair(std::size_t {0}, std::size_t {0});
        }, 20s)) << "the entry stays open\n" << studio->standardError();
        EXPECT_FALSE(testing::until([&] { return amberButton(screenshot(window->frame, shots / "full-disk-take-settled.png")).has_value(); }, 3s));
        ASSERT_NO_FATAL_FAILURE(expectOrderlyEnd(*studio));
    }
    ASSERT_NO_FATAL_FAILURE(expectNoOfferAndTheTakeListed(home, movie, 0.0, "full-disk-take-next-start"));
}

TEST(StudioProgramIntegration, ATakeAFullDiskEndedIsNotOfferedAtTheNextStart)
{
    runOnOwnMount(R"(mount -t tmpfs -o size=30m tmpfs "$0")", "DISABLED_EndsATakeOnAFullDiskWithNoRoomForTheCatalog", 240s);
}

// The studio started as a person would on the read-only `home` (nothing of the test writes to it):
// the window opens, and a take is refused at once with the file system's reason, in the log and in
// amber in the inspector, its clock standing still; the screenshots are named after `shot`.
void expectATakeRefusedOnAReadOnlyHome(const std::filesystem::path& home, const std::string& shot,
    std::string& said)
{
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const auto studio = ChildProcess::launch({testing::builtProgram("OstrelMac"), {}, studioEnvironment(home)});
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    input.moveTo(static_cast<int>(window->frame.x) + 700, static_cast<int>(window->frame.y) + 400);
    input.button(1, true);
    input.button(1, false);
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
    const std::string refused = "Recording did not start: Read-only file system.";
    EXPECT_TRUE(testing::until([&] { return studio->standardError().find(refused) != std::string::npos; }, 20s))
        << studio->standardError();
    // The inspector says it in amber, and the take is over: the clock stands still rather than
    // counting a take that records nothing.
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    QImage first;
    EXPECT_TRUE(testing::until([&] { return amberNoteShown(first = screenshot(window->frame, shots / (shot + ".png")), 450); }, 10s));
    EXPECT_TRUE(testing::until([&] {
        QImage later = screenshot(window->frame, shots / (shot + "-later.png"));
        return later.copy(880, 785, 130, 40) == first.copy(880, 785, 130, 40);
    }, 5s)) << "the clock still runs";
    EXPECT_FALSE(recordingPart(home)) << "no movie is being written";
    ASSERT_NO_FATAL_FAILURE(endStudio(*studio));
    said = studio->standardError();
}

// The child side of ARecordingOnAReadOnlyHomeStopsAtOnceAndSaysWhy: the studio's home is the
// tmpfs the parent mounted at OSTREL_TEST_SMALL_DISK and made read-only once the home was there.
TEST(StudioProgramIntegration, DISABLED_RecordsOnAReadOnlyHome)
{
    const char* disk = std::getenv("OSTREL_TEST_SMALL_DISK");
    ASSERT_TRUE(disk) << "started by ARecordingOnAReadOnlyHomeStopsAtOnceAndSaysWhy";
    std::string said;
    ASSERT_NO_FATAL_FAILURE(expectATakeRefusedOnAReadOnlyHome(disk, "read-only-home", said));
}

TEST(StudioProgramIntegration, ARecordingOnAReadOnlyHomeStopsAtOnceAndSaysWhy)
{
    // The home's folders are made first, as a studio that ran there before left them.
    runOnOwnMount(R"(mount -t tmpfs -o size=30m tmpfs "$0" && mkdir -m 700 "$0/runtime" "$0/.ostrel" && mount -o remount,ro "$0")",
        "DISABLED_RecordsOnAReadOnlyHome", 200s);
}

// The child side of AHomeMadeReadOnlyAfterAStudioRanThereOpensAsAFreshOne: a studio runs on the
// small tmpfs at OSTREL_TEST_SMALL_DISK and is killed, leaving its lock as any run cut short does
// (a quit removes it); the home is then made read-only.
TEST(StudioProgramIntegration, DISABLED_OpensAReadOnlyHomeWithTheLastRunsLock)
{
    const char* disk = std::getenv("OSTREL_TEST_SMALL_DISK");
    ASSERT_TRUE(disk) << "started by AHomeMadeReadOnlyAfterAStudioRanThereOpensAsAFreshOne";
    const std::filesystem::path home(disk);
    {
        XcbShareableContent content;
        const auto studio = startStudio({}, home);
        std::optional<ShareableWindow> window;
        ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
        studio->kill();
        (void)studio->wait();
    }
    const std::filesystem::path lock = LegacyPaths {home}.dotOstrel() / HomeFiles::studioLock;
    ASSERT_TRUE(std::filesystem::exists(lock)) << "the last run leaves its lock";
    const ProcessResult remount = runProcess({.program = "/usr/bin/mount", .arguments = {"-o", "remount,ro", home.string()}}, 20s);
    ASSERT_EQ(remount.exit, (ProcessExit {0, false})) << remount.output << remount.error;

    std::string said;
    ASSERT_NO_FATAL_FAILURE(expectATakeRefusedOnAReadOnlyHome(home, "read-only-home-used-before", said));
    EXPECT_THAT(said, ::testing::Not(::testing::HasSubstr("A studio is already running")));
    EXPECT_THAT(said, ::testing::HasSubstr(SingleInstance::leftLockSentence(
        QString::fromStdString(LegacyPaths {home}.dotOstrel().string()))));
}

TEST(StudioProgramIntegration, AHomeMadeReadOnlyAfterAStudioRanThereOpensAsAFreshOne)
{
    runOnOwnMount(R"(mount -t tmpfs -o size=30m tmpfs "$0")", "DISABLED_OpensAReadOnlyHomeWithTheLastRunsLock", 200s);
}

TEST(StudioProgramIntegration, ALaterStartHandsItsSignInLinkToTheRunningStudioAndEnds)
{
    // This test's process is the running studio: it holds the lock and listens where the program
    // looks, and its delegate answers the link.
    std::filesystem::create_directories(testing::TestHome::path() / "runtime");
    SingleInstance running(QString::fromStdString((testing::TestHome::path() / "runtime" / "ostrel").string()));
    ASSERT_TRUE(running.claim());
    testing::StudioRig rig;
    Foregrounder delegate({rig.main, rig.background, rig.notifications, [] {}, {}, {}});
    QObject::connect(&running, &SingleInstance::requested, [&delegate](const SingleInstance::Request& request) {
        if (request.link)
            delegate.openLink(*request.link);
    });
    std::optional<SignInArrival> arrival;
    rig.notifications->addObserver(Foregrounder::signInName,
        [&arrival](const Notification& notification) { arrival = SignInArrival::from(notification); });

    const auto later = startStudio({"ostrel://auth?token=x&state=y"});
    ASSERT_TRUE(testing::until([&] {
        QCoreApplication::processEvents();
        return arrival.has_value();
    }, 20s, &rig.main));
    EXPECT_EQ(arrival->note, PlatformWords::said(Foregrounder::signInRefused));
    const auto ended = later->waitFor(20s);
    ASSERT_TRUE(ended);
    EXPECT_EQ(*ended, (ProcessExit {0, false})) << later->standardError();
    EXPECT_FALSE(std::filesystem::exists(LegacyPaths {testing::TestHome::path()}.logFile()))
        << "only the studio that runs writes the log file";
}

TEST(StudioProgramIntegration, ASecondStudioOnTheSameDataFolderEndsWhateverItsRuntimeFolder)
{
    // A queued upload to a stand-in share service, whose PUT answers slowly enough that the
    // second studio starts while the first is inside it.
    testing::LoopbackHTTPServer server(120s);
    queueUploadTo(server, {.status = 200, .generatedLength = 400, .dripBytes = 100, .dripEvery = 1s});
    server.answer("/api/videos", {.status = 200, .body = R"({"id": "video-1"})"});
    server.answer("/api/share", {.status = 200, .body = R"({"shareLink": "https://share.test/v/video-1"})"});
    const LegacyPaths paths {testing::TestHome::path()};
    const auto sentTo = [&server](const std::string& path) { return requestsTo(server, path); };

    XcbShareableContent content;
    const auto first = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *first, window));
    EXPECT_EQ(std::filesystem::status(LegacyPaths {testing::TestHome::path()}.dotOstrel()).permissions()
            & std::filesystem::perms::all,
        std::filesystem::perms::owner_all)
        << "the data folder is the user's alone";

    ASSERT_TRUE(testing::until([&] { return sentTo("/put/videos/key-1.mp4") == 1; }, 30s)) << first->standardError();
    // Another runtime folder: the second start finds no socket there, but the data folder's lock.
    auto environment = studioEnvironment();
    const std::filesystem::path other = testing::TestHome::path() / "other-runtime";
    std::filesystem::create_directories(other);
    std::filesystem::permissions(other, std::filesystem::perms::owner_all);
    environment["XDG_RUNTIME_DIR"] = other.string();
    const auto second = ChildProcess::launch({testing::builtProgram("OstrelMac"), {}, environment});
    const auto ended = second->waitFor(20s);
    if (!ended)
        second->kill();
    ASSERT_TRUE(ended) << "a second studio runs on the same data folder";
    EXPECT_EQ(*ended, (ProcessExit {1, false})) << "it opened no window\n" << second->standardError();
    EXPECT_THAT(second->standardError(), ::testing::HasSubstr("A studio is already running on this data folder ("
        + LegacyPaths {testing::TestHome::path()}.dotOstrel().string() + ")"));
    EXPECT_THAT(second->standardError(), ::testing::Not(::testing::HasSubstr("took no request")));
    EXPECT_FALSE(first->waitFor(0s)) << "the first studio still runs";
    // The take reaches the service once: the second studio never worked the queue.
    ASSERT_TRUE(testing::until([&] {
        const auto rows = UploadQueue::load(UploadDesk::file(paths), FileManager::standard());
        return rows.size() == 1 && rows[0].state == "done";
    }, 60s)) << first->standardError();
    for (const char* path : {"/api/upload", "/put/videos/key-1.mp4", "/api/videos", "/api/share"})
        EXPECT_EQ(sentTo(path), 1) << path;
    first->terminate();
    if (!first->waitFor(60s))
        first->kill();
}

// This test's process is a studio whose quit outlasts the wait (one waiting on an export): it
// holds both locks and takes no request. A plain start and a link's start each say why they did
// nothing, and fail.
TEST(StudioProgramIntegration, ALaterStartDuringALongQuitSaysWhyAndFails)
{
    const LegacyPaths paths {testing::TestHome::path()};
    std::filesystem::create_directories(testing::TestHome::path() / "runtime");
    SingleInstance running(QString::fromStdString((testing::TestHome::path() / "runtime" / "ostrel").string()),
        QString::fromStdString((paths.dotOstrel() / HomeFiles::studioLock).string()));
    ASSERT_TRUE(running.claim());
    running.stopListening();
    const std::string said = SingleInstance::sentence(SingleInstance::Note::unreachable,
        QString::fromStdString(paths.dotOstrel().string()));
    EXPECT_THAT(said, ::testing::HasSubstr("it may be quitting"));

    for (const std::vector<std::string>& arguments :
        {std::vector<std::string> {}, std::vector<std::string> {"ostrel://auth?token=x&state=y"}}) {
        SCOPED_TRACE(arguments.empty() ? "a plain start" : "a sign-in link");
        const auto later = startStudio(arguments);
        const auto ended = later->waitFor(40s);
        if (!ended)
            later->kill();
        ASSERT_TRUE(ended) << later->standardError();
        EXPECT_EQ(*ended, (ProcessExit {1, false})) << later->standardError();
        EXPECT_THAT(later->standardError(), ::testing::HasSubstr(said));
    }
    EXPECT_FALSE(std::filesystem::exists(paths.logFile())) << "only the studio that runs writes the log file";
}

// A studio stopped by SIGSTOP still holds its locks and its socket takes the line, but nothing
// answers: a later start says so and fails within its bound, and sends nothing twice.
TEST(StudioProgramIntegration, ALaterStartBesideAStoppedStudioSaysItDidNotAnswerAndFails)
{
    XcbShareableContent content;
    const auto first = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *first, window));
    ASSERT_EQ(::kill(first->pid(), SIGSTOP), 0);
    const std::string said = SingleInstance::sentence(SingleInstance::Note::silent,
        QString::fromStdString(LegacyPaths {testing::TestHome::path()}.dotOstrel().string()));
    EXPECT_THAT(said, ::testing::HasSubstr("did not answer within 5 s"));

    const auto later = startStudio();
    const auto ended = later->waitFor(40s);
    if (!ended)
        later->kill();
    ::kill(first->pid(), SIGCONT);
    ASSERT_TRUE(ended) << "the later start waits on the stopped studio";
    EXPECT_EQ(*ended, (ProcessExit {1, false})) << later->standardError();
    EXPECT_THAT(later->standardError(), ::testing::HasSubstr(said));
    EXPECT_THAT(later->standardError(), ::testing::Not(::testing::HasSubstr("asked to show its window")));
    first->terminate();
    const auto firstEnded = first->waitFor(60s);
    if (!firstEnded)
        first->kill();
    EXPECT_EQ(firstEnded, (std::optional<ProcessExit> {ProcessExit {0, false}})) << first->standardError();
}

// The data folder renamed away while the studio runs: the record press and the library say so,
// nothing is recorded, and no new data folder is made in its place (the one it had stays 0700).
TEST(StudioProgramIntegration, ADataFolderMovedAwayWhileTheStudioRunsIsSaidAndNotMadeAgain)
{
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const std::filesystem::path data = LegacyPaths {testing::TestHome::path()}.dotOstrel();
    const std::filesystem::path moved = testing::TestHome::path() / "moved-away";
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    ASSERT_EQ(std::filesystem::status(data).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    std::filesystem::rename(data, moved);
    const std::string said = HeldFolder::lostSentence(data);

    click(input, window->frame, 700, 400);
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
    ASSERT_TRUE(testing::until([&] {
        return studio->standardError().find("Recording did not start: " + said) != std::string::npos;
    }, 20s)) << studio->standardError();
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_y});
    ASSERT_TRUE(testing::until([&] { return studio->standardError().find("Library: " + said) != std::string::npos; }, 20s))
        << studio->standardError();
    // The page's note, in amber above where the takes would be.
    EXPECT_TRUE(testing::until([&] {
        const QImage shot = screenshot(window->frame,
            std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots" / "library-data-folder-moved-away.png");
        for (int y = 100; y < std::min(300, shot.height()); ++y)
            for (int x = 300; x < shot.width(); ++x)
                if (testing::near(shot.pixelColor(x, y), ZephylTheme::amber(), 40))
                    return true;
        return false;
    }, 20s));
    EXPECT_FALSE(std::filesystem::exists(data)) << "no new data folder";
    EXPECT_EQ(recordingPart(), std::nullopt) << "no take anywhere";
    EXPECT_EQ(std::filesystem::status(moved).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);

    studio->terminate();
    const auto ended = studio->waitFor(60s);
    if (!ended)
        studio->kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(*ended, (ProcessExit {0, false})) << studio->standardError();
    EXPECT_FALSE(std::filesystem::exists(data)) << "nor at the quit";
}

TEST(StudioProgramIntegration, ALaterStartRefusesALinkTooLongForTheHandOverWithItsReason)
{
    std::filesystem::create_directories(testing::TestHome::path() / "runtime");
    SingleInstance running(QString::fromStdString((testing::TestHome::path() / "runtime" / "ostrel").string()));
    ASSERT_TRUE(running.claim());
    int heard = 0;
    QObject::connect(&running, &SingleInstance::requested, [&heard](const SingleInstance::Request&) { ++heard; });

    const auto later = startStudio({"ostrel://auth?state=y&token=" + std::string(5000, 'a')});
    const auto ended = later->waitFor(20s);
    ASSERT_TRUE(ended);
    EXPECT_EQ(*ended, (ProcessExit {1, false}));
    EXPECT_THAT(later->standardError(),
        ::testing::HasSubstr("That sign-in link is longer than 4,096 bytes, so it was not read. Sign in again."));
    EXPECT_THAT(later->standardError(), ::testing::Not(::testing::HasSubstr("did not answer")));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 0);
}

// A sign-in link this studio never issued, given at its first start or handed over by a later
// start, is refused with its sentence on the window's status lines and in the log.
TEST(StudioProgramIntegration, ARefusedSignInLinkSaysWhyAtTheFirstStartAndWhenHandedOver)
{
    XcbShareableContent content;
    const auto studio = startStudio({"ostrel://auth?token=x&state=never-issued"});
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    const std::string refused = PlatformWords::said(Foregrounder::signInRefused);
    const auto timesSaid = [&] {
        std::size_t count = 0;
        for (std::size_t at = 0; (at = studio->standardError().find(refused, at)) != std::string::npos; ++at)
            ++count;
        return count;
    };
    EXPECT_TRUE(testing::until([&] { return timesSaid() == 1; }, 20s)) << studio->standardError();
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    // In the inspector's amber, as every refusal of the record page is.
    EXPECT_TRUE(testing::until([&] {
        return amberNoteShown(screenshot(window->frame, shots / "sign-in-refused-first-start.png"), 460);
    }, 10s));

    // Another host, handed over by a later start that then ends.
    const auto later = startStudio({"ostrel://elsewhere?token=x&state=y"});
    const auto ended = later->waitFor(20s);
    ASSERT_TRUE(ended);
    EXPECT_EQ(*ended, (ProcessExit {0, false})) << later->standardError();
    EXPECT_TRUE(testing::until([&] { return timesSaid() == 2; }, 20s)) << studio->standardError();
    (void)screenshot(window->frame, shots / "sign-in-refused-handed-over.png");
    ASSERT_NO_FATAL_FAILURE(endStudio(*studio));
}

// Whether any of the inspector's pixels (the column right of x 1120, below its tab strip) is amber.
bool amberInInspector(const QImage& shot)
{
    for (int y = 100; y < std::min(shot.height(), 860); ++y)
        for (int x = 1120; x < shot.width(); ++x)
            if (testing::near(shot.pixelColor(x, y), ZephylTheme::amber(), 40))
                return true;
    return false;
}

// Shows the Standard record page's Prompter tab, last in the inspector's strip, clicking until its
// title is underlined.
bool showPrompterTab(testing::XTestInput& input, const ShareableRect& frame)
{
    return testing::until([&] {
        click(input, frame, 947, 64);
        click(input, frame, 1366, 64);
        const QImage shot = grabScreen(frame);
        for (int y = 80; y < 100; ++y)
            if (testing::near(shot.pixelColor(1366, y), ZephylTheme::signal(), 30))
                return true;
        return false;
    }, 10s);
}

// A catalog that refuses every edit: the script typed in the prompter is kept when the prompter
// closes, saved once more at the quit and, refused again, written to a file that the log names;
// the next start says so on the record page's Prompter tab.
TEST(StudioProgramIntegration, APrompterScriptTheCatalogRefusesIsWrittenToAFileAtTheQuitAndTheNextStartSaysSo)
{
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const LegacyPaths paths {testing::TestHome::path()};
    const std::filesystem::path catalog = paths.catalogFile(std::nullopt);
    const std::filesystem::path kept = paths.dotOstrel() / "prompter-unsaved.txt";
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    for (const std::string way : {"menu", "sigterm"}) {
        SCOPED_TRACE(way);
        std::filesystem::remove(kept);
        std::filesystem::remove(catalog);
        (void)LibraryDesk::noteProject(paths, "talk", "Talk", FileManager::standard());
        const auto shot = [&](const std::string& name) { return shots / ("prompter-refused-" + way + "-" + name + ".png"); };
        const auto studio = startStudio();
        std::optional<ShareableWindow> window;
        ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
        ASSERT_TRUE(showPrompterTab(input, window->frame));
        EXPECT_TRUE(testing::stillFalseAfter(
            [&] { return amberInInspector(screenshot(window->frame, shot("tab-before"))); }, 1s))
            << "nothing to tell yet";

        std::optional<ShareableWindow> prompter;
        ASSERT_NO_FATAL_FAILURE(prompter = openPrompterFromMenu(content, input, *studio, *window));
        ASSERT_TRUE(prompter);
        ASSERT_TRUE(testing::until([&] {
            const QImage drawn = grabScreen(prompter->frame);
            return !drawn.isNull() && drawn.pixelColor(5, 5) == QColor(0x11, 0x11, 0x11);
        }, 10s)) << "the prompter is drawn";
        // Loaded under the project; from now on the catalog cannot be read.
        testing::writeText(catalog, "{broken");
        input.moveTo(static_cast<int>(prompter->frame.x) + 100, static_cast<int>(prompter->frame.y) + 238);
        input.button(1, true);
        input.button(1, false);
        input.sync();
        // The editor's caret, white at the start of its first line, shows once it has the keyboard.
        ASSERT_TRUE(testing::until([&] {
            const QImage editor = grabScreen(prompter->frame);
            for (int x = 16; x < 26; ++x)
                for (int y = 234; y < 252; ++y)
                    if (editor.pixelColor(x, y).lightness() > 200)
                        return true;
            return false;
        }, 10s)) << "the script editor takes the keys";
        typeText(input, "good morning from the studio");
        (void)screenshot(prompter->frame, shot("typed"));
        pressChord(input, {XK_Escape});
        ASSERT_TRUE(testing::until([&] { return !titledWindow(content, studio->pid(), "Ostrel prompter"); }, 10s))
            << "the prompter closes though its save is refused";
        (void)screenshot(window->frame, shot("kept"));

        if (way == "menu") {
            // Ostrel › Quit, the first menu's last item.
            click(input, window->frame, 22, 10);
            ASSERT_TRUE(testing::until([&] { return !openPopups().empty(); }, 10s)) << "the Ostrel menu opened";
            pressChord(input, {XK_Up});
            pressChord(input, {XK_Return});
        } else {
            studio->terminate();
        }
        const auto ended = studio->waitFor(30s);
        ASSERT_TRUE(ended) << "the studio did not quit";
        EXPECT_EQ(*ended, (ProcessExit {0, false})) << studio->standardError();
        ASSERT_TRUE(std::filesystem::exists(kept)) << studio->standardError();
        EXPECT_EQ(testing::readText(kept), "good morning from the studio");
        EXPECT_THAT(studio->standardError(),
            ::testing::HasSubstr("the prompter script was not saved (could not read the studio catalog); its text is kept in "
                + kept.string()));
        EXPECT_EQ(testing::readText(catalog), "{broken") << "a damaged catalog is never overwritten";

        const auto again = startStudio();
        ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *again, window));
        EXPECT_THAT(again->standardError(),
            ::testing::HasSubstr("the prompter script not saved at the last quit is in " + kept.string()));
        ASSERT_TRUE(showPrompterTab(input, window->frame));
        // Once the tab has settled: two looks in a row alike.
        QImage before;
        EXPECT_TRUE(testing::until([&] {
            const QImage now = screenshot(window->frame, shot("next-start"));
            const bool settled = !before.isNull() && now == before;
            before = now;
            return settled && amberInInspector(now);
        }, 10s)) << "the Prompter tab names the file";
        ASSERT_NO_FATAL_FAILURE(endStudio(*again));
        EXPECT_EQ(testing::readText(kept), "good morning from the studio") << "kept until it is saved or dismissed";
    }
}

// The catalog's "tracks" of the take whose path is `movie`: the path of each.
std::vector<std::string> catalogTracks(const std::filesystem::path& movie,
    const std::filesystem::path& home = testing::TestHome::path())
{
    std::vector<std::string> paths;
    std::ifstream file(LegacyPaths {home}.catalogFile(std::nullopt));
    const nlohmann::json catalog = nlohmann::json::parse(file, nullptr, /*allow_exceptions=*/false);
    const std::optional<nlohmann::json> take = LibraryRules::takeRow(catalog, movie.string());
    if (!take || !take->contains("tracks") || !(*take)["tracks"].is_array())
        return paths;
    for (const nlohmann::json& track : (*take)["tracks"])
        if (track.is_object())
            paths.push_back(track.value("path", ""));
    return paths;
}

// The sources of a session as the presenter left them on the Multi-track page: the screen, a
// window of another application, the microphone and the system sound. Saved in the test's home,
// with a tone playing for the sound sources.
struct MultiTrackSources {
    std::uint32_t display = 0;
    std::uint32_t notes = 0;
    std::string microphone;
    std::unique_ptr<ChildProcess> player;
};

void pickMultiTrackSources(XcbShareableContent& content, testing::XPainter& painter, MultiTrackSources& picked,
    const std::filesystem::path& home = testing::TestHome::path(), int toneSeconds = 60)
{
    picked.notes = painter.window({.x = 1460, .y = 100, .width = 400, .height = 300, .colour = 0x3366CC,
        .processID = 4242, .appClass = "Notes", .title = "Notes"});
    const std::vector<CaptureDevice> microphones = testing::machineCaptureDevices().devices(CaptureMedia::audio);
    ASSERT_FALSE(microphones.empty()) << "needs the sound server of scripts/test-services";
    picked.microphone = microphones[0].uniqueID;
    picked.display = content.screens().at(0).displayID;
    ProjectSourceList list;
    ASSERT_EQ(list.add(ProjectSourceKind::display, std::to_string(picked.display), "Screen"), std::nullopt);
    ASSERT_EQ(list.add(ProjectSourceKind::window, std::to_string(picked.notes), "Notes"), std::nullopt);
    ASSERT_EQ(list.add(ProjectSourceKind::microphone, microphones[0].uniqueID, microphones[0].localizedName), std::nullopt);
    ASSERT_EQ(list.add(ProjectSourceKind::systemAudio, "system", "System audio"), std::nullopt);
    ASSERT_EQ(list.save(home, FileManager::standard()), std::nullopt);
    const std::filesystem::path tone = testing::TestHome::path() / "tone.wav";
    ASSERT_EQ(testing::writeTone(tone, 48000, 1, toneSeconds).exit, (ProcessExit {0, false}));
    picked.player = testing::playSound(tone);
}

std::set<std::string> sourceIDs(const MultiTrackSources& picked)
{
    return {"display-" + std::to_string(picked.display), "window-" + std::to_string(picked.notes),
        "microphone-" + picked.microphone, "system-audio"};
}

// Opens the Multi-track page from the record mode bar and waits for its window tile.
void openMultiTrackPage(testing::XTestInput& input, const ShareableWindow& window, const std::filesystem::path& shot,
    const std::filesystem::path& home = testing::TestHome::path())
{
    const std::filesystem::path mode = LegacyPaths {home}.dotOstrel() / "record-mode.txt";
    click(input, window.frame, 1039, 53);
    ASSERT_TRUE(testing::until([&] { return testing::readText(mode).starts_with("project"); }, 10s))
        << "the Multi-track mode opened the project page";
    ASSERT_TRUE(testing::until([&] {
        const QImage picture = screenshot(window.frame, shot);
        return testing::near(picture.pixelColor(518, 228), QColor(0x33, 0x66, 0xCC), 24);
    }, 15s)) << "the window's tile shows the window";
}

// Presses the page's Record session button and waits until every source's file is being written
// beside the session movie; returns the movie's ".part".
void recordSession(testing::XTestInput& input, const ShareableWindow& window, const ChildProcess& studio,
    std::optional<std::filesystem::path>& part)
{
    click(input, window.frame, 1055, 846);
    ASSERT_TRUE(testing::until([&] { return (part = recordingPart(testing::TestHome::path(), "session")).has_value(); }, 15s))
        << studio.standardError();
    const std::filesystem::path folder = part->parent_path();
    ASSERT_TRUE(testing::until([&] {
        std::size_t parts = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            parts += entry.path().extension() == ".part" && entry.file_size(error) > 16'000;
        return parts == 5;
    }, 30s)) << "a file per source: " << ::testing::PrintToString([&] {
        std::map<std::string, std::uintmax_t> sizes;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            sizes[entry.path().filename().string()] = entry.file_size(error);
        return sizes;
    }());
}

// Held to 0.1 s between each source's file and the session movie, so it runs alone.
// The middle heights of the lines of a window's picture that hold a pixel `ink` takes, inside
// `area`: one per line of text (or of symbols) there, top to bottom.
std::vector<int> inkLines(const QImage& shot, const QRect& area, const std::function<bool(const QColor&)>& ink)
{
    std::vector<int> lines;
    std::optional<int> top;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom() + 1; ++y) {
        bool inked = false;
        for (int x = inside.left(); y <= inside.bottom() && x <= inside.right() && !inked; ++x)
            inked = ink(shot.pixelColor(x, y));
        if (inked && !top)
            top = y;
        if (!inked && top) {
            lines.push_back((*top + y - 1) / 2);
            top.reset();
        }
    }
    return lines;
}

// A screenshot of the window once two in a row are equal and differ from `before`.
QImage settledScreenshot(const ShareableRect& frame, const std::filesystem::path& file, const QImage& before)
{
    QImage previous;
    QImage shot;
    const bool settled = testing::until([&] {
        shot = screenshot(frame, file);
        const bool same = shot != before && shot == previous;
        previous = shot;
        return same;
    }, 15s);
    EXPECT_TRUE(settled) << file;
    return shot;
}

TEST(StudioProgramRealTime, AMultiTrackSessionWritesAFilePerSourceThatTheProjectPageAndTheLibraryShow)
{
    XcbShareableContent content;
    testing::XTestInput input;
    testing::XPainter painter;
    ASSERT_TRUE(input.connected() && painter.usable()) << "needs the X server of scripts/test-services";
    MultiTrackSources picked;
    ASSERT_NO_FATAL_FAILURE(pickMultiTrackSources(content, painter, picked));

    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    ASSERT_NO_FATAL_FAILURE(openMultiTrackPage(input, *window, shots / "project-page-before.png"));

    // The page's Record session button starts and stops the session: the record hot key means a
    // quick take, and is refused while a project session records.
    std::optional<std::filesystem::path> part;
    ASSERT_NO_FATAL_FAILURE(recordSession(input, *window, *studio, part));
    const std::filesystem::path folder = part->parent_path();
    // The window's tile goes on showing the window while the session holds it (the page's own
    // previews are stopped then), not the empty placeholder.
    const QRect notesTile(450, 190, 310, 170);
    const auto notesBlue = [](const QColor& colour) {
        return std::abs(colour.red() - 0x33) < 30 && std::abs(colour.green() - 0x66) < 30
            && std::abs(colour.blue() - 0xCC) < 30;
    };
    EXPECT_TRUE(testing::until([&] { return middleOf(grabScreen(window->frame), notesTile, 5000, notesBlue).has_value(); }, 15s))
        << "see " << shots / "project-page-recording.png";
    (void)screenshot(window->frame, shots / "project-page-recording.png");
    click(input, window->frame, 1055, 846);
    const std::filesystem::path movie = folder / "session.mp4";
    ASSERT_TRUE(testing::until([&] { return !catalogTracks(movie).empty(); }, 30s))
        << "the stop recorded the session's tracks in the library";

    const auto session = IsoPlan::readSession(folder, FileManager::standard());
    ASSERT_TRUE(session);
    std::set<std::string> named;
    for (const IsoTrack& track : session->tracks)
        named.insert(track.sourceID);
    EXPECT_EQ(named, sourceIDs(picked));
    const auto probedMovie = testing::probe(movie);
    ASSERT_TRUE(probedMovie);
    EXPECT_EQ(testing::decodeErrors(movie), "");
    std::map<std::string, double> lengths;
    for (const IsoTrack& track : session->tracks) {
        const auto probed = testing::probe(track.path);
        ASSERT_TRUE(probed) << track.path;
        EXPECT_EQ(testing::decodeErrors(track.path), "") << track.path;
        lengths[track.sourceID] = probed->duration;
    }
    for (const auto& [source, length] : lengths)
        EXPECT_NEAR(length, probedMovie->duration, 0.1) << source << " of " << ::testing::PrintToString(lengths);
    for (const IsoTrack& track : session->tracks) {
        if (track.kind != "microphone")
            continue;
        const auto volume = testing::meanVolume(track.path);
        ASSERT_TRUE(volume) << track.path;
        EXPECT_GT(*volume, -40) << "the tone reached the microphone's file";
    }
    std::vector<std::string> tracks = catalogTracks(movie);
    std::vector<std::string> files;
    for (const IsoTrack& track : session->tracks)
        files.push_back(track.path);
    files.push_back(movie.string());
    std::sort(tracks.begin(), tracks.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(tracks, files) << "the library knows each file of the session";

    // The project page keeps the session's tracks listed: its inspector's Tracks column, a green
    // V tag for each picture and a cyan A tag for each sound, under the stop's "Saved the recording.".
    const QImage project = screenshot(window->frame, shots / "project-page-after.png");
    const int width = project.width();
    const QRect tags(width - 300, 125, 32, 565);
    const std::vector<int> video = inkLines(project, tags, [](const QColor& colour) {
        return colour.green() > 180 && colour.green() - colour.blue() > 60 && colour.red() < 150;
    });
    const std::vector<int> audio = inkLines(project, tags, [](const QColor& colour) {
        return colour.blue() > 180 && colour.green() > 140 && colour.blue() - colour.red() > 100;
    });
    EXPECT_EQ(video.size(), 2u) << "V1 the screen and V2 the window; see " << shots / "project-page-after.png";
    EXPECT_EQ(audio.size(), 2u) << "A1 the microphone and A2 the system sound";
    EXPECT_TRUE(!video.empty() && !audio.empty() && video.back() < audio.front()) << "the pictures first";
    // In the calm colour of what was done, not the amber of a warning.
    EXPECT_FALSE(inkLines(project, QRect(width - 320, 715, 280, 50), [](const QColor& colour) {
        return testing::near(colour, ZephylTheme::muted(), 40);
    }).empty()) << "the inspector's note says the session saved";
    EXPECT_TRUE(inkLines(project, QRect(width - 320, 715, 280, 50), [](const QColor& colour) {
        return testing::near(colour, ZephylTheme::amber(), 40);
    }).empty()) << "in no amber";
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_y});
    QImage previous;
    ASSERT_TRUE(testing::until([&] {
        const QImage shot = screenshot(window->frame, shots / "project-library-after.png");
        const bool settled = shot != project && shot == previous;
        previous = shot;
        return settled;
    }, 10s)) << "the library opened";
    // The session's card, the first in the grid: its picture opens it.
    click(input, window->frame, 490, 260);
    const QImage opened = settledScreenshot(window->frame, shots / "project-library-session.png", previous);
    // Its inspector's Tracks: a row per file, its role at the left in the text's ink and its state at
    // the right, "On disk" in the muted ink ("Not on disk" would be in the warning colour).
    const QRect rows(width - 300, 165, 282, 315);
    const std::vector<int> states = inkLines(opened, QRect(width - 70, rows.top(), 52, rows.height()),
        [](const QColor& colour) { return std::max({colour.red(), colour.green(), colour.blue()}) > 70; });
    EXPECT_EQ(states.size(), files.size()) << "one track row per file; see " << shots / "project-library-session.png";
    for (const int line : states) {
        EXPECT_FALSE(inkLines(opened, QRect(rows.left(), line - 3, 70, 7), [](const QColor& colour) {
            return std::min({colour.red(), colour.green(), colour.blue()}) > 170;
        }).empty()) << "a role beside the state at " << line;
    }
    EXPECT_TRUE(inkLines(opened, rows, [](const QColor& colour) {
        return testing::near(colour, Paper::danger(), 40);
    }).empty()) << "every track's file is on disk";

    studio->terminate();
    if (!studio->waitFor(60s))
        studio->kill();
}

TEST(StudioProgramIntegration, AMultiTrackSessionCutOffByAKillKeepsEveryFileAndItsTracksAtTheNextStart)
{
    XcbShareableContent content;
    testing::XTestInput input;
    testing::XPainter painter;
    ASSERT_TRUE(input.connected() && painter.usable()) << "needs the X server of scripts/test-services";
    MultiTrackSources picked;
    ASSERT_NO_FATAL_FAILURE(pickMultiTrackSources(content, painter, picked));
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    const LegacyPaths paths {testing::TestHome::path()};
    std::optional<std::filesystem::path> part;
    std::map<std::filesystem::path, testing::ProbedMovie> recorded;
    {
        const auto studio = startStudio();
        std::optional<ShareableWindow> window;
        ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
        ASSERT_NO_FATAL_FAILURE(openMultiTrackPage(input, *window, shots / "killed-session-page.png"));
        ASSERT_NO_FATAL_FAILURE(recordSession(input, *window, *studio, part));
        ASSERT_TRUE(testing::until([&] {
            const auto growing = testing::probe(*part);
            return growing && growing->duration >= 4.0;
        }, 20s)) << "the session movie is written a fragment at a time";
        studio->kill();
        EXPECT_EQ(studio->wait(), (ProcessExit {128 + SIGKILL, true}));
    }
    const std::filesystem::path folder = part->parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".part")
            continue;
        const auto probed = testing::probe(entry.path());
        ASSERT_TRUE(probed) << "the kill leaves a .part that reads: " << entry.path();
        recorded[entry.path().parent_path() / entry.path().stem()] = *probed;
    }
    ASSERT_EQ(recorded.size(), 5u);
    ASSERT_FALSE(std::filesystem::exists(folder / "session.json")) << "a killed session never wrote its manifest";

    const auto studio = startStudio();
    const std::filesystem::path movie = folder / "session.mp4";
    ASSERT_TRUE(testing::until([&] { return !catalogTracks(movie).empty(); }, 60s))
        << "the start attaches the session's tracks\n" << studio->standardError();
    for (const auto& [file, before] : recorded) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
        const auto saved = testing::probe(file);
        ASSERT_TRUE(saved) << "ffprobe reads the salvaged file";
        EXPECT_EQ(testing::decodeErrors(file), "");
        EXPECT_EQ(saved->first("video").has_value(), before.first("video").has_value());
        EXPECT_EQ(saved->first("audio").has_value(), before.first("audio").has_value());
        EXPECT_TRUE(saved->first("video") || saved->first("audio"));
        EXPECT_NEAR(saved->duration, before.duration, 1.0) << "at most the fragment the kill cut short is lost";
    }
    EXPECT_TRUE(recorded.at(movie).first("video") && recorded.at(movie).first("audio"));

    // The manifest the finish would have written, and the library's tracks from it.
    const auto session = IsoPlan::readSession(folder, FileManager::standard());
    ASSERT_TRUE(session);
    std::set<std::string> named;
    std::vector<std::string> files {movie.string()};
    for (const IsoTrack& track : session->tracks) {
        named.insert(track.sourceID);
        files.push_back(track.path);
    }
    EXPECT_EQ(named, sourceIDs(picked));
    std::vector<std::string> tracks = catalogTracks(movie);
    std::sort(tracks.begin(), tracks.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(tracks, files) << "the library knows each file of the session";
    const LibraryView library = LibraryDesk::load(paths, FileManager::standard());
    std::vector<std::string> listed;
    for (const LibraryTake& take : library.takes)
        listed.push_back(take.path);
    EXPECT_EQ(listed, std::vector<std::string> {movie.string()}) << "the sources' movies are no takes of their own";
    ASSERT_EQ(library.recovery.size(), 1u);
    EXPECT_EQ(library.recovery[0].path, movie.string()) << "the session is offered";

    expectTheOfferAndQuit(content, *studio, shots / "salvaged-session-offer.png");
}

// A quit during a multi-track session finishes it as its Stop does: the manifest and every file
// are written, the library has its tracks, and its entry is closed, so the next start offers
// nothing.
TEST(StudioProgramIntegration, AMultiTrackSessionEndedByAQuitIsWholeAndNotOfferedAtTheNextStart)
{
    XcbShareableContent content;
    testing::XTestInput input;
    testing::XPainter painter;
    ASSERT_TRUE(input.connected() && painter.usable()) << "needs the X server of scripts/test-services";
    MultiTrackSources picked;
    ASSERT_NO_FATAL_FAILURE(pickMultiTrackSources(content, painter, picked));
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    const std::filesystem::path home = testing::TestHome::path();
    std::optional<std::filesystem::path> part;
    {
        const auto studio = startStudio();
        std::optional<ShareableWindow> window;
        ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
        ASSERT_NO_FATAL_FAILURE(openMultiTrackPage(input, *window, shots / "quit-session-page.png"));
        ASSERT_NO_FATAL_FAILURE(recordSession(input, *window, *studio, part));
        ASSERT_TRUE(testing::until([&] {
            const auto growing = testing::probe(*part);
            return growing && growing->duration >= 4.0;
        }, 20s)) << "the session movie is written a fragment at a time";
        ASSERT_NO_FATAL_FAILURE(expectOrderlyEnd(*studio));
    }
    const std::filesystem::path folder = part->parent_path();
    const std::filesystem::path movie = folder / "session.mp4";
    EXPECT_TRUE(std::filesystem::exists(folder / "session.json"));
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    EXPECT_FALSE(catalogTracks(movie).empty()) << "the library knows the session's tracks";
    EXPECT_EQ(openEntriesOf(home, movie), std::pair(std::size_t {0}, std::size_t {0}));
    ASSERT_NO_FATAL_FAILURE(expectNoOfferAndTheTakeListed(home, movie, 3.5, "session-ended-by-a-quit-next-start"));
}

// The child side of AMultiTrackSessionStoppedByAFullDiskIsCompletedAtTheNextStart: the studio's
// home is the small tmpfs the parent mounted at OSTREL_TEST_SMALL_DISK.
TEST(StudioProgramIntegration, DISABLED_RecordsASessionOnASmallDisk)
{
    const char* disk = std::getenv("OSTREL_TEST_SMALL_DISK");
    ASSERT_TRUE(disk) << "started by AMultiTrackSessionStoppedByAFullDiskIsCompletedAtTheNextStart";
    const std::filesystem::path home(disk);
    const LegacyPaths paths {home};
    XcbShareableContent content;
    testing::XTestInput input;
    testing::XPainter painter;
    ASSERT_TRUE(input.connected() && painter.usable()) << "needs the X server of scripts/test-services";
    MultiTrackSources picked;
    ASSERT_NO_FATAL_FAILURE(pickMultiTrackSources(content, painter, picked, home));
    testing::writeText(paths.settingsFile(), R"({"auto_upload": false})");
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";

    std::filesystem::path folder;
    std::set<std::filesystem::path> kept;
    {
        const auto studio = startStudio({}, home);
        std::optional<ShareableWindow> window;
        ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
        ASSERT_NO_FATAL_FAILURE(openMultiTrackPage(input, *window, shots / "full-disk-session-page.png", home));
        // 80 KiB left, and the page's Record session button: nothing is pressed after it, the full
        // disk ends the session.
        leaveFree(home, 80 * 1024);
        click(input, window->frame, 1055, 846);
        std::optional<std::filesystem::path> part;
        ASSERT_TRUE(testing::until([&] { return (part = recordingPart(home, "session")).has_value(); }, 15s))
            << studio->standardError();
        folder = part->parent_path();
        const std::filesystem::path movie = folder / "session.mp4";
        const std::string stopped = "Recording stopped: No space left on device.";
        ASSERT_TRUE(testing::until([&] { return studio->standardError().find(stopped) != std::string::npos; }, 60s))
            << "the session stopped by itself\n" << studio->standardError();
        ASSERT_TRUE(std::filesystem::exists(movie));
        EXPECT_FALSE(std::filesystem::exists(folder / "session.json")) << "no room was left for the manifest";
        // Not called saved: the note names what was kept and that the next start completes it.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".mp4") || name.ends_with(".m4a") || name.ends_with(".part")) {
                kept.insert(entry.path());
                EXPECT_THAT(studio->standardError(), ::testing::HasSubstr(name)) << "the note names each kept file";
            }
        }
        EXPECT_THAT(studio->standardError(), ::testing::HasSubstr("but its list of tracks could not be written; the next start completes it."));
        EXPECT_THAT(studio->standardError(), ::testing::Not(::testing::HasSubstr("What was recorded until then is saved.")));
        // In the inspector, the lines of that note in amber in place of the one-line "Saving the
        // recording.".
        EXPECT_TRUE(testing::until([&] {
            const QImage page = screenshot(window->frame, shots / "full-disk-session-stopped.png");
            return inkLines(page, QRect(page.width() - 320, 560, 280, 200), [](const QColor& colour) {
                return testing::near(colour, ZephylTheme::amber(), 40);
            }).size() >= 3;
        }, 10s)) << "the inspector says it; see " << shots / "full-disk-session-stopped.png";
        EXPECT_TRUE(catalogTracks(movie, home).empty());
        ASSERT_NO_FATAL_FAILURE(endStudio(*studio));
    }
    ASSERT_GE(kept.size(), 2u) << "the session movie and a source's file";

    // Room again, and the next start completes the session as it completes one a kill cut off.
    std::filesystem::remove(home / "filler");
    const auto studio = startStudio({}, home);
    const std::filesystem::path movie = folder / "session.mp4";
    ASSERT_TRUE(testing::until([&] { return !catalogTracks(movie, home).empty(); }, 60s))
        << "the start attaches the session's tracks\n" << studio->standardError();
    const auto session = IsoPlan::readSession(folder, FileManager::standard());
    ASSERT_TRUE(session) << "the start wrote the manifest";
    // Every file the session kept decodes; a source whose file the full disk left without a
    // single whole fragment keeps its ".part" as it was, and the start says why.
    std::vector<std::string> files {movie.string()};
    for (const IsoTrack& track : session->tracks) {
        if (!std::filesystem::exists(track.path)) {
            EXPECT_TRUE(kept.contains(track.path + ".part")) << track.path << " of " << ::testing::PrintToString(kept);
            continue;
        }
        files.push_back(track.path);
        EXPECT_EQ(testing::decodeErrors(track.path), "") << track.path;
    }
    EXPECT_GE(files.size(), 3u) << "the session movie and the screen's and the window's files";
    EXPECT_EQ(testing::decodeErrors(movie), "");
    std::vector<std::string> tracks = catalogTracks(movie, home);
    std::sort(tracks.begin(), tracks.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(tracks, files) << "the library knows each file of the session";
    const LibraryView library = LibraryDesk::load(paths, FileManager::standard());
    ASSERT_EQ(library.recovery.size(), 1u);
    EXPECT_EQ(library.recovery[0].path, movie.string()) << "the session is offered";
    expectTheOfferAndQuit(content, *studio, shots / "full-disk-session-offer.png");
}

TEST(StudioProgramIntegration, AMultiTrackSessionStoppedByAFullDiskIsCompletedAtTheNextStart)
{
    runOnOwnMount(R"(mount -t tmpfs -o size=30m tmpfs "$0")", "DISABLED_RecordsASessionOnASmallDisk", 240s);
}

// The resident memory of a running process in megabytes, as /proc says it (VmRSS).
std::int64_t residentMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:"))
            return std::stoll(line.substr(6)) / 1024;
    }
    return -1;
}

// Whether a running studio has mapped the media libraries it loads after its window shows.
bool holdsItsMediaLibraries(pid_t pid)
{
    const std::string text = testing::readText("/proc/" + std::to_string(pid) + "/maps");
    return std::ranges::all_of(std::array {"/libavcodec.so", "/libopencv_dnn.so", "/libcurl.so"},
        [&](const char* library) { return text.find(library) != std::string::npos; });
}

// The studio's window once it shows, and its resident megabytes once it has also loaded the media
// libraries it loads after that: its idle memory.
void waitUntilIdle(
    ShareableContent& content, const ChildProcess& studio, std::optional<ShareableWindow>& window, std::int64_t& idle)
{
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, studio, window));
    ASSERT_TRUE(testing::until([&] { return holdsItsMediaLibraries(studio.pid()); }, 30s))
        << "the media libraries load after the window shows";
    idle = residentMegabytes(studio.pid());
    ASSERT_GT(idle, 0);
}

// Records a quick take with the record hot key and waits until it is saved; returns its movie.
std::filesystem::path recordQuickTake(testing::XTestInput& input, const ChildProcess& studio)
{
    const LegacyPaths paths {testing::TestHome::path()};
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
    std::optional<std::filesystem::path> part;
    EXPECT_TRUE(testing::until([&] { return (part = recordingPart()).has_value(); }, 15s)) << studio.standardError();
    if (!part)
        return {};
    // Some seconds of the still test screen.
    EXPECT_TRUE(testing::until([&] {
        std::error_code error;
        return std::filesystem::file_size(*part, error) > 25'000 && !error;
    }, 30s)) << "the take records";
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
    const std::filesystem::path movie = part->parent_path() / part->stem();
    EXPECT_TRUE(testing::until([&] { return std::filesystem::exists(movie) && !std::filesystem::exists(*part); }, 30s));
    // Saved once the catalog no longer keeps the take's recording entry; the next press then starts
    // a take. (Stopping on the Record page opens the take's review, whose edit entry stays.)
    EXPECT_TRUE(testing::until([&] {
        const LibraryView library = LibraryDesk::load(paths, FileManager::standard());
        return std::none_of(library.recovery.begin(), library.recovery.end(),
            [&](const auto& item) { return item.kind == "recording" && item.path == movie.string(); });
    }, 10s)) << "the take saved";
    return movie;
}

// "Export file" at the right of the review's bar, for the take the review shows.
void exportFromTheReview(testing::XTestInput& input, const ShareableWindow& window, const std::filesystem::path& movie,
    const std::filesystem::path& shot)
{
    const std::filesystem::path exported = movie.parent_path() / (movie.stem().string() + "-export.mp4");
    (void)settledScreenshot(window.frame, shot, QImage());
    ASSERT_TRUE(testing::until([&] {
        click(input, window.frame, static_cast<int>(window.frame.width) - 139, 48);
        return testing::until([&] { return std::filesystem::exists(exported); }, 10s);
    }, 30s)) << "the export did not end; see " << shot;
    EXPECT_TRUE(testing::probe(exported)) << "ffprobe reads the export";
    EXPECT_EQ(testing::decodeErrors(exported), "");
}

// Plays what the page shows with the space key until its picture has moved on a few times, then
// pauses it.
void playAWhile(testing::XTestInput& input, const ShareableWindow& window)
{
    QImage shown = grabScreen(window.frame);
    pressChord(input, {XK_space});
    int changes = 0;
    EXPECT_TRUE(testing::until([&] {
        const QImage now = grabScreen(window.frame);
        changes += now != shown;
        shown = now;
        return changes >= 4;
    }, 15s)) << "the page plays";
    pressChord(input, {XK_space});
}

// The navigation rail's Edit item, then the newest take, first in the editor's list, played a
// while; returns the editor as it showed. (The editor may open on the take it had before, where that
// row falls in its transcript.)
QImage playTheNewestTakeInTheEditor(
    testing::XTestInput& input, const ShareableWindow& window, const std::filesystem::path& shots)
{
    click(input, window.frame, 41, 337);
    // The list fills in once it has read the takes; a click before that meets an empty page.
    const auto text = [](const QColor& colour) { return colour.lightness() > 180; };
    const auto lists = [&](const QImage& shot) { return middleOf(shot, QRect(110, 115, 200, 30), 200, text).has_value(); };
    const auto hasRows = [&](const QImage& shot) { return middleOf(shot, QRect(110, 195, 400, 40), 40, text).has_value(); };
    QImage shown;
    EXPECT_TRUE(testing::until([&] {
        const QImage before = shown;
        shown = screenshot(window.frame, shots / "memory-editor-takes.png");
        return shown == before && (!lists(shown) || hasRows(shown));
    }, 15s)) << "the editor shows its takes";
    const bool listed = lists(shown);
    EXPECT_TRUE(testing::until([&] {
        click(input, window.frame, 215, 204);
        return !listed || testing::until([&] { return grabScreen(window.frame) != shown; }, 3s);
    }, 15s)) << "the newest take opens";
    const QImage editor = settledScreenshot(window.frame, shots / "memory-editor.png", listed ? shown : QImage());
    playAWhile(input, window);
    return editor;
}

// Plays what the page shows with the space key to its end: its picture moves, then rests a second.
void playToTheEnd(testing::XTestInput& input, const ShareableWindow& window)
{
    QImage shown = grabScreen(window.frame);
    pressChord(input, {XK_space});
    EXPECT_TRUE(testing::until([&] { return grabScreen(window.frame) != shown; }, 15s)) << "the page plays";
    auto still = std::chrono::steady_clock::now();
    EXPECT_TRUE(testing::until([&] {
        const QImage now = grabScreen(window.frame);
        if (now != shown)
            still = std::chrono::steady_clock::now();
        shown = now;
        return std::chrono::steady_clock::now() - still >= 1s;
    }, 60s)) << "the page plays to its end";
}

// One working session as a presenter has it: three takes, two of them exported from their reviews,
// the editor on the newest take, the library, a multi-track session, and back on the Record page.
// The resident megabytes after each step go into `figures` under `round`.
void workAsession(testing::XTestInput& input, const ShareableWindow& window, const ChildProcess& studio,
    const std::string& round, std::map<std::string, std::int64_t>& figures)
{
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    const auto note = [&](const std::string& step) { figures[round + " " + step] = residentMegabytes(studio.pid()); };
    click(input, window.frame, 700, 400);
    for (const char* take : {"1 first take", "2 second take", "3 third take"}) {
        const std::filesystem::path movie = recordQuickTake(input, studio);
        ASSERT_FALSE(movie.empty());
        (void)settledScreenshot(window.frame, shots / ("memory-review-" + round + ".png"), QImage());
        playAWhile(input, window);
        note(take);
        if (take[0] != '1') {
            ASSERT_NO_FATAL_FAILURE(exportFromTheReview(input, window, movie, shots / ("memory-review-" + round + ".png")));
            note(std::string(take) + " exported");
        }
    }

    const QImage editor = playTheNewestTakeInTheEditor(input, window, shots);
    note("4 editor");
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_y});
    (void)settledScreenshot(window.frame, shots / "memory-library.png", editor);
    note("5 library");

    // The rail's Record item, the Multi-track page, a session recorded and stopped, then Quick again.
    click(input, window.frame, 41, 145);
    (void)settledScreenshot(window.frame, shots / ("memory-record-page-" + round + ".png"), QImage());
    ASSERT_NO_FATAL_FAILURE(openMultiTrackPage(input, window, shots / ("memory-project-" + round + ".png")));
    std::optional<std::filesystem::path> part;
    ASSERT_NO_FATAL_FAILURE(recordSession(input, window, studio, part));
    note("6 session");
    click(input, window.frame, 1055, 846);
    const std::filesystem::path movie = part->parent_path() / part->stem();
    ASSERT_TRUE(testing::until([&] { return !catalogTracks(movie).empty(); }, 30s))
        << "the session saved its tracks\n" << studio.standardError();
    const std::filesystem::path mode = LegacyPaths {testing::TestHome::path()}.dotOstrel() / "record-mode.txt";
    ASSERT_TRUE(testing::until([&] {
        click(input, window.frame, 41, 145);
        click(input, window.frame, 872, 53);
        return testing::until([&] { return testing::readText(mode).starts_with("quick"); }, 3s);
    }, 15s)) << "the Quick mode is picked again";
    (void)settledScreenshot(window.frame, shots / ("memory-record-" + round + ".png"), QImage());
}

// Takes, their reviews' players, exports, the editor, the library and a multi-track session free
// what they used once they are done: after a presenter's session, and after a second one, the
// studio returns near the memory it had when it first showed its picture and had loaded the media
// libraries it loads after that. The bound leaves room for what a real machine keeps (fonts, codec
// libraries, the pages once built), and a second session keeps no more than the first.
TEST(StudioProgramIntegration, ComesBackNearItsIdleMemoryAfterEachOfTwoSessionsOfTakesExportsEditsAndAMultiTrackSession)
{
    if (testing::addressSanitized)
        GTEST_SKIP() << testing::memoryNotMeasured;
    constexpr std::int64_t boundAboveIdle = 100;
    constexpr std::int64_t secondSessionGrowth = 40;
    XcbShareableContent content;
    testing::XTestInput input;
    testing::XPainter painter;
    ASSERT_TRUE(input.connected() && painter.usable()) << "needs the X server of scripts/test-services";
    MultiTrackSources picked;
    ASSERT_NO_FATAL_FAILURE(pickMultiTrackSources(content, painter, picked, testing::TestHome::path(), /*toneSeconds=*/600));
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    std::int64_t idle = 0;
    ASSERT_NO_FATAL_FAILURE(waitUntilIdle(content, *studio, window, idle));
    std::map<std::string, std::int64_t> figures {{"0 idle", idle}};

    std::map<std::string, std::int64_t> after;
    for (const std::string round : {"A", "B"}) {
        ASSERT_NO_FATAL_FAILURE(workAsession(input, *window, *studio, round, figures));
        std::int64_t resident = 0;
        const std::int64_t bound = round == "A" ? idle + boundAboveIdle
                                                : std::min(idle + boundAboveIdle, after["A"] + secondSessionGrowth);
        const bool cameBack = testing::until([&] {
            resident = residentMegabytes(studio->pid());
            return resident <= bound;
        }, 30s);
        after[round] = resident;
        figures[round + " 7 back on Record"] = resident;
        EXPECT_TRUE(cameBack) << "session " << round << ": resident megabytes at each step: "
                              << ::testing::PrintToString(figures);
    }
    ::testing::Test::RecordProperty("resident_megabytes", ::testing::PrintToString(figures));

    studio->terminate();
    if (!studio->waitFor(60s))
        studio->kill();
}

// Two takes, each played to its end in its review; the review closed on the Record page; the newer
// take played to its end in the editor and the Record page again: each time the page is back, the
// studio has given back what the players held, to near its idle memory, and stays there.
TEST(StudioProgramIntegration, ComesBackNearItsIdleMemoryOnTheRecordPageAfterTwoTakesAndTheEditor)
{
    if (testing::addressSanitized)
        GTEST_SKIP() << testing::memoryNotMeasured;
    constexpr std::int64_t boundAboveIdle = 150;
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    std::int64_t idle = 0;
    ASSERT_NO_FATAL_FAILURE(waitUntilIdle(content, *studio, window, idle));
    std::map<std::string, std::int64_t> figures {{"0 idle", idle}};
    // The Record page, within the bound and still there a few seconds on while its preview runs.
    const auto comesBack = [&](const std::string& step) {
        std::int64_t resident = 0;
        const bool cameBack = testing::until([&] {
            resident = residentMegabytes(studio->pid());
            return resident <= idle + boundAboveIdle;
        }, 30s);
        const bool stayed = cameBack && testing::stillFalseAfter([&] {
            resident = residentMegabytes(studio->pid());
            return resident > idle + boundAboveIdle;
        }, 3s);
        figures[step] = resident;
        return stayed;
    };
    // The rail's Record item is marked at the window's left edge while its page shows.
    const auto recordMarked = [&] { return grabScreen(window->frame).pixelColor(1, 145).saturation() > 150; };

    click(input, window->frame, 700, 400);
    QImage review;
    for (const char* take : {"1 first take", "2 second take"}) {
        ASSERT_FALSE(recordQuickTake(input, *studio).empty());
        review = settledScreenshot(window->frame, shots / "memory-two-takes-review.png", QImage());
        playToTheEnd(input, *window);
        figures[take] = residentMegabytes(studio->pid());
    }
    // The review's "‹ Quick /" at the left of its bar; its green Save at the right goes with it.
    const auto reviewShown = [&] {
        const QColor save = grabScreen(window->frame).pixelColor(static_cast<int>(window->frame.width) - 50, 60);
        return save.green() > 200 && save.red() < 120;
    };
    ASSERT_TRUE(testing::until([&] {
        click(input, window->frame, 145, 60);
        return testing::until([&] { return !reviewShown(); }, 3s);
    }, 15s)) << "the review closes";
    (void)settledScreenshot(window->frame, shots / "memory-two-takes-closed.png", review);
    EXPECT_TRUE(comesBack("3 review closed")) << "resident megabytes at each step: " << ::testing::PrintToString(figures);

    const QImage editor = playTheNewestTakeInTheEditor(input, *window, shots);
    playToTheEnd(input, *window);
    figures["4 editor"] = residentMegabytes(studio->pid());
    ASSERT_TRUE(testing::until([&] {
        click(input, window->frame, 41, 145);
        return testing::until(recordMarked, 3s);
    }, 15s)) << "the Record page shows";
    (void)settledScreenshot(window->frame, shots / "memory-two-takes-record.png", editor);
    EXPECT_TRUE(comesBack("5 back on Record")) << "resident megabytes at each step: " << ::testing::PrintToString(figures);
    ::testing::Test::RecordProperty("resident_megabytes", ::testing::PrintToString(figures));

    studio->terminate();
    if (!studio->waitFor(60s))
        studio->kill();
}

// The processor time a process has used so far, in seconds (utime and stime of /proc's stat).
double processorSeconds(pid_t pid)
{
    const std::string text = testing::readText("/proc/" + std::to_string(pid) + "/stat");
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field && index <= 15; ++index) {
        if (index == 14 || index == 15)
            ticks += std::stod(field);
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Whether the cards in the upper part of the library's grid show their movies' pictures: the test
// movies' colour bars, which nothing else on the page has. Read straight from the pixels (HSV value
// and saturation from the largest and smallest channel): a test that waits on it many times a
// second must leave the processors to the studio it times.
bool showsCardPictures(const QImage& shot, int top, int bottom, int least = 2000)
{
    const QImage pixels = shot.convertToFormat(QImage::Format_RGB32);
    int coloured = 0;
    for (int y = top; y < std::min(bottom, pixels.height()); y += 2) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 300; x < pixels.width() - 40; x += 2) {
            const int red = qRed(row[x]);
            const int green = qGreen(row[x]);
            const int blue = qBlue(row[x]);
            const int value = std::max({red, green, blue});
            const int saturation = value == 0 ? 0 : 255 * (value - std::min({red, green, blue})) / value;
            if (saturation > 180 && value > 150)
                ++coloured;
        }
    }
    return coloured > least;
}

// The studio started on a home whose stored files are damaged: each page that uses one names it
// and its folder and says what still works, and every file keeps its bytes. The takes are on disk
// though the catalog cannot be read, so the library shows them rather than an empty library.
// The navigation rail's Settings item, a row of the window.
constexpr int settingsRailRow = 850;
constexpr int recordRailRow = 145;
constexpr int editRailRow = 345;
constexpr int libraryRailRow = 280;

// The log line of a settings.json that cannot be read, naming it and its folder.
std::string unreadableSettingsLine()
{
    const std::string data = LegacyPaths {testing::TestHome::path()}.dotOstrel().string();
    return "Settings: settings.json in " + data
        + " is damaged and was not replaced. Until it is mended or moved aside the studio records into " + data;
}

// Opens Settings from the rail and expects the amber note above its panes that names a damaged
// settings.json and its folder, in the log too (as `line`); the page is saved as `shot`.
void expectSettingsNote(testing::XTestInput& input, const ChildProcess& studio, const ShareableRect& frame,
    const std::string& shot, const std::string& line = unreadableSettingsLine())
{
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    click(input, frame, 41, settingsRailRow);
    EXPECT_TRUE(testing::until([&] { return studio.standardError().find(line) != std::string::npos; }, 20s))
        << studio.standardError();
    EXPECT_TRUE(testing::until([&] {
        const QImage page = screenshot(frame, shots / shot);
        for (int y = 60; y < 110; y += 2)
            for (int x = 380; x < 1000; x += 2)
                if (testing::near(page.pixelColor(x, y), ZephylTheme::amber(), 40))
                    return true;
        return false;
    }, 20s)) << "no note above the panes; see " << shots / shot;
}

// Whether the Live page's picture shows red text at the head of its destinations column.
bool namesItsDestinationsInRed(const QImage& page)
{
    for (int y = 60; y < 220; y += 2)
        for (int x = page.width() - 360; x < page.width() - 20; x += 2)
            if (testing::near(page.pixelColor(x, y), Paper::danger(), 40))
                return true;
    return false;
}

TEST(StudioProgramIntegration, EachDamagedStoredFileIsNamedOnItsPageAndKeptAsItIs)
{
    const LegacyPaths paths {testing::TestHome::path()};
    const std::filesystem::path data = paths.dotOstrel();
    const std::filesystem::path take = data / "takes" / "2024" / "01" / "01" / "take-2024-01-01-0900"
        / "take-2024-01-01-0900.mp4";
    std::filesystem::create_directories(take.parent_path());
    testing::makeTake(take, /*seconds=*/2, /*width=*/320, /*height=*/180);
    // Cut short, the wrong type at the top, the wrong type inside: what a crash or a hand leaves.
    const std::vector<std::filesystem::path> damaged {paths.settingsFile(), data / "studio-catalog.json",
        data / CrashRecovery::fileName, UploadDesk::file(paths)};
    testing::writeText(damaged[0], R"({"folder": ")");
    testing::writeText(damaged[1], R"([{"rows": []}])");
    testing::writeText(damaged[2], R"({"open": 5})");
    testing::writeText(damaged[3], R"([{"id": 7, "path": "/a.mp4"}])");
    const auto before = digests(damaged);

    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    const auto said = [&](const std::string& line) {
        return testing::until([&] { return studio->standardError().find(line) != std::string::npos; }, 20s);
    };

    click(input, window->frame, 700, 400);
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_y});
    const std::string catalogLine = "could not read the studio catalog: studio-catalog.json in " + data.string()
        + " is damaged and was not replaced. The takes found on disk are shown, read-only";
    EXPECT_TRUE(said("Library: " + catalogLine)) << studio->standardError();
    // The settings file is named in the log as soon as the studio reads it, before Settings shows.
    const std::string settingsLine = "OstrelMac: settings.json in " + data.string() + " is damaged and was not replaced.\n";
    EXPECT_THAT(studio->standardError(), ::testing::HasSubstr(settingsLine));
    for (const std::string& line : {"recovery-open.json in " + data.string() + " is damaged and was not replaced: ",
             "upload-queue.json in " + data.string() + " is damaged and was not replaced. Sharing and uploads wait"})
        EXPECT_THAT(studio->standardError(), ::testing::HasSubstr(line));
    EXPECT_TRUE(testing::until([&] {
        // Below the three lines of the note, whose amber would count as a picture.
        return showsCardPictures(screenshot(window->frame, shots / "damaged-files-library.png"), 320, 460);
    }, 20s)) << "the take on disk is shown";

    ASSERT_NO_FATAL_FAILURE(expectSettingsNote(input, *studio, window->frame, "damaged-files-settings.png"));
    ASSERT_NO_FATAL_FAILURE(endStudio(*studio));
    EXPECT_EQ(digests(damaged), before) << "a damaged file is never replaced";

    // A settings file of valid JSON but larger than any the studio writes is refused unread, as
    // a damaged one: the start does not spend seconds and hundreds of megabytes on it. So is a
    // destinations file of 50 MB, which the Live page names in red as soon as it shows.
    testing::writeText(paths.settingsFile(), "{\"pad\": \"" + std::string(StoredFile::largest, 'x') + "\"}");
    const std::filesystem::path presets = paths.streamPresetsFile();
    testing::writeText(presets, "[{\"id\": \"a\", \"name\": \"Main\", \"url\": \"rtmp://h/app\", \"pad\": \""
            + std::string(50u << 20, 'x') + "\"}]");
    const auto large = digests({paths.settingsFile(), presets});
    const auto again = startStudio();
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *again, window));
    ASSERT_NO_FATAL_FAILURE(expectSettingsNote(input, *again, window->frame, "oversized-settings.png",
        "Settings: settings.json in " + data.string() + " is too large to read and was not replaced. Until it is mended or"
            " moved aside the studio records into " + data.string()));
    click(input, window->frame, 41, 400);
    const auto opened = std::chrono::steady_clock::now();
    EXPECT_TRUE(testing::until([&] {
        return namesItsDestinationsInRed(screenshot(window->frame, shots / "oversized-presets-live.png"));
    }, 20s)) << "the Live page does not name the damaged destinations; see " << shots / "oversized-presets-live.png";
    EXPECT_TRUE(testing::until([&] {
        return again->standardError().find("Live: stream-presets.json in " + data.string() + " is too large to read")
            != std::string::npos;
    }, 20s)) << again->standardError();
    ::testing::Test::RecordProperty("live_page_named_damage_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - opened).count()));
    ASSERT_NO_FATAL_FAILURE(endStudio(*again));
    EXPECT_EQ(digests({paths.settingsFile(), presets}), large);

    // A settings file whose values have the wrong types reads, but is named as damaged all the same.
    testing::writeText(paths.settingsFile(), R"({"cloud_enabled": "yes", "camera_overlay": 1, "auto_upload": false})");
    const auto typed = digests({paths.settingsFile()});
    const auto third = startStudio();
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *third, window));
    ASSERT_NO_FATAL_FAILURE(expectSettingsNote(input, *third, window->frame, "wrong-typed-settings.png",
        "Settings: settings.json in " + data.string()
            + " is damaged: \"camera_overlay\" and \"cloud_enabled\" hold values of the wrong type, which count as not "
              "set until they are mended."));
    ASSERT_NO_FATAL_FAILURE(endStudio(*third));
    EXPECT_EQ(digests({paths.settingsFile()}), typed);
}

// Each kind of thing that is no plain file stands in place of the stored files the studio reads as it
// starts and as its pages open (the settings, the catalog, the destinations, the upload queue, a
// take's click list, the take layout's move log and the remembered record page), and a take movie
// that cannot be played beside them (a named pipe, a link to /dev/zero, 0 bytes, cut inside its
// index, one per start) is listed by the Library and the editor: the window shows as usual, memory stays near that of a studio on a plain
// home, each page names its file as not a plain file, SIGTERM ends the studio, and each planted
// thing is left standing. One start per kind, after one on the plain home for the memory it takes.
TEST(StudioProgramIntegration, AStoredFileThatIsNoPlainFileIsNamedAndLeftWithoutStallingTheStudio)
{
    const LegacyPaths paths {testing::TestHome::path()};
    const std::filesystem::path data = paths.dotOstrel();
    const std::filesystem::path take = data / "takes" / "2024" / "01" / "01" / "take-2024-01-01-0900"
        / "take-2024-01-01-0900.mp4";
    std::filesystem::create_directories(take.parent_path());
    testing::makeTake(take, /*seconds=*/2, /*width=*/320, /*height=*/180);
    const std::vector<std::filesystem::path> stored {paths.settingsFile(), data / "studio-catalog.json",
        paths.streamPresetsFile(), UploadDesk::file(paths), TakePaths::sibling(take, HomeFiles::timeline),
        data / HomeFiles::takeLayout, data / HomeFiles::recordMode};
    const std::filesystem::path unplayable = data / "takes" / "2024" / "01" / "01" / "take-2024-01-01-1000"
        / "take-2024-01-01-1000.mp4";
    std::filesystem::create_directories(unplayable.parent_path());
    testing::makeTake(unplayable, /*seconds=*/2, /*width=*/320, /*height=*/180);
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";

    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    std::optional<ShareableWindow> window;
    std::int64_t idle = 0;
    {
        // The same pages as below, on the plain home.
        const auto studio = startStudio();
        ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
        click(input, window->frame, 700, 400);
        pressChord(input, {XK_Control_L, XK_Shift_L, XK_y});
        click(input, window->frame, 41, settingsRailRow);
        click(input, window->frame, 41, 400);
        (void)screenshot(window->frame, shots / "no-plain-file-idle-live.png");
        idle = residentMegabytes(studio->pid());
        ASSERT_GT(idle, 0);
        ASSERT_NO_FATAL_FAILURE(endStudio(*studio));
    }
    ::testing::Test::RecordProperty("idle_resident_mb", static_cast<int>(idle));

    const std::string left = " is not a plain file and was left as it is";
    for (const testing::NoPlainFile kind : testing::noPlainFiles) {
        SCOPED_TRACE(testing::label(kind));
        const testing::PlantedEntries planted(kind, stored);
        const testing::UnreadableMovie movieKind = testing::unreadableMovies[static_cast<int>(kind)];
        SCOPED_TRACE("take movie: " + testing::label(movieKind));
        const testing::PlantedMovie plantedMovie(movieKind, unplayable);
        const testing::PipeWatch watch(unplayable, /*seconds=*/30);
        const auto studio = startStudio();
        ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
        testing::WindowHold hold(window->windowID);
        const auto said = [&](const std::string& line) {
            return testing::until([&] { return studio->standardError().find(line) != std::string::npos; }, 20s);
        };
        click(input, window->frame, 700, 400);
        pressChord(input, {XK_Control_L, XK_Shift_L, XK_y});
        EXPECT_TRUE(said("Library: could not read the studio catalog: studio-catalog.json in " + data.string() + left
            + ". The takes found on disk are shown, read-only"))
            << studio->standardError();
        EXPECT_TRUE(said("upload-queue.json in " + data.string() + left + ". Sharing and uploads wait"))
            << studio->standardError();
        EXPECT_TRUE(said("take-layout.json in " + data.string() + left)) << studio->standardError();
        const std::string shot = "no-plain-file-" + std::to_string(static_cast<int>(kind));
        ASSERT_NO_FATAL_FAILURE(expectSettingsNote(input, *studio, window->frame, shot + "-settings.png",
            "Settings: settings.json in " + data.string() + left + ". Until it is mended or moved aside the studio records into "
                + data.string()));
        // A click the busy window missed is clicked again, as a person would.
        const std::string liveLine = "Live: stream-presets.json in " + data.string() + left;
        EXPECT_TRUE(testing::until([&] {
            click(input, window->frame, 41, 400);
            return testing::until([&] { return studio->standardError().find(liveLine) != std::string::npos; }, 5s);
        }, 40s)) << studio->standardError();
        EXPECT_TRUE(testing::until([&] {
            return namesItsDestinationsInRed(screenshot(window->frame, shots / (shot + "-live.png")));
        }, 20s)) << "see " << shots / (shot + "-live.png");
        // The record page, which the studio remembers, and the editor, which lists the takes.
        click(input, window->frame, 41, recordRailRow);
        EXPECT_TRUE(said("Studio: the record page was not remembered: record-mode.txt in " + data.string() + left))
            << studio->standardError();
        click(input, window->frame, 41, editRailRow);
        // The editor's row of the rail shows chosen, unlike the Library's beside it.
        EXPECT_TRUE(testing::until([&] {
            const QImage editor = screenshot(window->frame, shots / (shot + "-editor.png"));
            return editor.pixelColor(14, editRailRow) != editor.pixelColor(14, editRailRow - 64);
        }, 20s)) << "see " << shots / (shot + "-editor.png");
        // The take picked, as a person picks it from the list (below the plain take); the list
        // leaves out a take whose movie is a link to a device.
        const bool listed = movieKind != testing::UnreadableMovie::linkToZero;
        const std::string movieLine = "Editor: " + testing::namedAs(movieKind, unplayable);
        EXPECT_TRUE(!listed || testing::until([&] {
            click(input, window->frame, 200, 265);
            return testing::until([&] { return studio->standardError().find(movieLine) != std::string::npos; }, 5s);
        }, 20s)) << studio->standardError();
        // Kept for a look: the page with the take open, once it is drawn.
        const QImage list = QImage(QString::fromStdString((shots / (shot + "-editor.png")).string()))
                                .convertToFormat(QImage::Format_RGB32);
        (void)testing::until([&] {
            return !listed
                || screenshot(window->frame, shots / (shot + "-editor-picked.png")).convertToFormat(QImage::Format_RGB32)
                != list;
        }, 10s);
        EXPECT_LT(hold.stop(), 1000) << "the window answered each ping within a second";
        EXPECT_FALSE(watch.freed()) << "something waited on the take's pipe";
        const std::int64_t resident = residentMegabytes(studio->pid());
        EXPECT_LT(resident, idle + 200) << "an idle studio holds " << idle << " MB";
        ::testing::Test::RecordProperty("resident_mb_" + std::to_string(static_cast<int>(kind)), static_cast<int>(resident));
        const auto terminated = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(endStudio(*studio));
        EXPECT_LT(std::chrono::steady_clock::now() - terminated, 5s) << "SIGTERM ends the studio in its usual time";
        EXPECT_TRUE(planted.standAsPlanted()) << "each is left as it is";
        EXPECT_TRUE(plantedMovie.standsAsPlanted()) << "the take movie is left as it is";
    }
}

// A take movie that is empty, or has its index first (as an export's fast start puts it) and is cut
// inside the index, 64, 200 or 400 bytes in, or inside its media after the whole index, is named in
// the studio's one sentence for it when a person picks it in the editor, exports it there or opens it
// in the Library, and is left as it is. One start per kind.
TEST(StudioProgramIntegration, TheEditorNamesATakeMovieThatIsEmptyOrCutInsideItsIndexOrItsMedia)
{
    const std::filesystem::path day = LegacyPaths {testing::TestHome::path()}.dotOstrel() / "takes" / "2024" / "01" / "01";
    const std::filesystem::path plain = day / "take-2024-01-01-0900" / "take-2024-01-01-0900.mp4";
    const std::filesystem::path cut = day / "take-2024-01-01-1000" / "take-2024-01-01-1000.mp4";
    for (const std::filesystem::path& movie : {plain, cut}) {
        std::filesystem::create_directories(movie.parent_path());
        testing::makeTake(movie, /*seconds=*/2, /*width=*/320, /*height=*/180);
    }
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";

    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    for (const testing::UnreadableMovie kind : {testing::UnreadableMovie::empty, testing::UnreadableMovie::fastStartCutAt64,
             testing::UnreadableMovie::fastStartCutAt200, testing::UnreadableMovie::fastStartCutAt400,
             testing::UnreadableMovie::cutInsideMedia}) {
        SCOPED_TRACE(testing::label(kind));
        const std::string line = "Editor: " + testing::namedAs(kind, cut);
        const testing::PlantedMovie planted(kind, cut);
        const auto studio = startStudio();
        std::optional<ShareableWindow> window;
        ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
        click(input, window->frame, 700, 400);
        click(input, window->frame, 41, editRailRow);
        const std::string shot = "cut-index-first-" + std::to_string(static_cast<int>(kind));
        EXPECT_TRUE(testing::until([&] {
            const QImage editor = screenshot(window->frame, shots / (shot + "-editor.png"));
            return editor.pixelColor(14, editRailRow) != editor.pixelColor(14, editRailRow - 64);
        }, 20s)) << "see " << shots / (shot + "-editor.png");
        // The take picked from the list as a person picks it, again where the busy window missed it.
        EXPECT_TRUE(testing::until([&] {
            click(input, window->frame, 200, 265);
            return testing::until([&] { return studio->standardError().find(line) != std::string::npos; }, 5s);
        }, 30s)) << studio->standardError();
        // Kept for a look: the page beside the rail once it no longer shows the list.
        const QRect page(100, 90, 1300, 300);
        const QImage list = QImage(QString::fromStdString((shots / (shot + "-editor.png")).string()))
                                .convertToFormat(QImage::Format_RGB32)
                                .copy(page);
        (void)testing::until([&] {
            return screenshot(window->frame, shots / (shot + "-editor-picked.png"))
                       .convertToFormat(QImage::Format_RGB32)
                       .copy(page)
                != list;
        }, 10s);
        // Export says the same, and so does the log.
        const std::string refused = "did not finish: " + testing::namedAs(kind, cut);
        EXPECT_TRUE(testing::until([&] {
            click(input, window->frame, 1384, 60);
            return testing::until([&] { return studio->standardError().find(refused) != std::string::npos; }, 5s);
        }, 30s)) << studio->standardError();
        (void)screenshot(window->frame, shots / (shot + "-editor-export.png"));
        // The Library names it as it opens (the newer take's card comes first), its player in place
        // of the page's heading.
        click(input, window->frame, 41, libraryRailRow);
        const QRect heading(360, 60, 300, 60);
        QImage grid;
        EXPECT_TRUE(testing::until([&] {
            const QImage library = screenshot(window->frame, shots / (shot + "-library.png"));
            grid = library.convertToFormat(QImage::Format_RGB32).copy(heading);
            return library.pixelColor(14, libraryRailRow) != library.pixelColor(14, libraryRailRow - 64);
        }, 20s)) << "see " << shots / (shot + "-library.png");
        const std::string opened = "Library: " + testing::namedAs(kind, cut);
        EXPECT_TRUE(testing::until([&] {
            click(input, window->frame, 490, 260);
            return testing::until([&] {
                return studio->standardError().find(opened) != std::string::npos
                    && screenshot(window->frame, shots / (shot + "-library-opened.png"))
                           .convertToFormat(QImage::Format_RGB32)
                           .copy(heading)
                    != grid;
            }, 5s);
        }, 30s)) << studio->standardError();
        ASSERT_NO_FATAL_FAILURE(endStudio(*studio));
        EXPECT_TRUE(planted.standsAsPlanted()) << "the take movie is left as it is";
    }
}

// Screens › Review from the window's menu bar, as a person picks it: the menu, then its third item.
void openReviewFromScreens(testing::XTestInput& input, const ShareableWindow& window)
{
    click(input, window.frame, 150, 10);
    ASSERT_TRUE(testing::until([] { return !openPopups().empty(); }, 10s)) << "the Screens menu opened";
    for (int item = 0; item < 3; ++item)
        pressChord(input, {XK_Down});
    pressChord(input, {XK_Return});
    ASSERT_TRUE(testing::until([] { return openPopups().empty(); }, 10s)) << "the Screens menu closed";
}

// Whether `area` of a window's picture holds text in the tally colour: a sentence of the strip under
// the review's bar, where the movie's damage leads and an export's failure trails.
bool saysInTally(const QImage& shot, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += testing::near(shot.pixelColor(x, y), ZephylTheme::tally(), 50) ? 1 : 0;
    return count >= 20;
}

// A take whose movie is cut inside its header, then inside its media, then emptied, each while its
// review shows, and then mended, reviewed each time from Screens › Review: the line under the bar
// names the movie as it is at once, in the log too, an export refused for the cut movie is said
// once by its button and goes with that movie, and the mended movie has no sentence left.
TEST(StudioProgramIntegration, TheReviewNamesItsMovieAsItIsEachTimeItOpens)
{
    const std::filesystem::path movie = LegacyPaths {testing::TestHome::path()}.dotOstrel() / "takes" / "2024" / "01"
        / "01" / "take-2024-01-01-1000" / "take-2024-01-01-1000.mp4";
    std::filesystem::create_directories(movie.parent_path());
    testing::makeTake(movie, /*seconds=*/2, /*width=*/320, /*height=*/180);
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";

    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    const int width = static_cast<int>(window->frame.width);
    const QRect leading(100, 90, 200, 26);
    const QRect trailing(width - 220, 90, 200, 26);
    const auto occurrences = [&](const std::string& line) {
        const std::string log = studio->standardError();
        int count = 0;
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++count;
        return count;
    };
    // The strip as `shot` shows it, once the log has `line` as often as `times`.
    const auto shown = [&](const std::string& shot, const std::string& line, int times, bool lead, bool trail) {
        return testing::until([&] {
            if (!line.empty() && occurrences(line) < times)
                return false;
            const QImage page = screenshot(window->frame, shots / shot);
            return saysInTally(page, leading) == lead && saysInTally(page, trailing) == trail;
        }, 20s);
    };

    const struct {
        testing::UnreadableMovie kind;
        int times; // the log's lines of the sentence by then
    } steps[] = {{testing::UnreadableMovie::fastStartCutAt200, 1}, {testing::UnreadableMovie::cutInsideMedia, 1},
        {testing::UnreadableMovie::empty, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::label(step.kind));
        const testing::PlantedMovie planted(step.kind, movie);
        ASSERT_NO_FATAL_FAILURE(openReviewFromScreens(input, *window));
        const std::string said = testing::namedAs(step.kind, movie);
        const std::string shot = "review-opened-" + std::to_string(static_cast<int>(step.kind)) + ".png";
        EXPECT_TRUE(shown(shot, "Quick review: " + said, step.times, /*lead=*/true, /*trail=*/false))
            << "see " << shots / shot << "\n" << studio->standardError();
        if (step.kind != testing::UnreadableMovie::cutInsideMedia)
            continue;
        // "Export file" is refused in the same words, said once, beside its button.
        click(input, window->frame, width - 139, 61);
        EXPECT_TRUE(shown("review-export-refused.png", "did not finish: " + said, 1, /*lead=*/false, /*trail=*/true))
            << "see " << shots / "review-export-refused.png" << "\n" << studio->standardError();
    }
    ASSERT_NO_FATAL_FAILURE(openReviewFromScreens(input, *window));
    EXPECT_TRUE(shown("review-opened-mended.png", "", 0, /*lead=*/false, /*trail=*/false))
        << "see " << shots / "review-opened-mended.png";
    ASSERT_NO_FATAL_FAILURE(endStudio(*studio));
}

// A damaged recovery journal, which the library warned of, meets the next take: the take's entry
// replaces it as the take starts, and the damaged bytes stay beside it.
TEST(StudioProgramIntegration, TheNextTakeReplacesADamagedRecoveryJournalAndKeepsItsBytesBesideIt)
{
    const std::filesystem::path folder = LegacyPaths {testing::TestHome::path()}.recordingFolder(std::nullopt);
    const std::filesystem::path journal = folder / CrashRecovery::fileName;
    const std::string damaged = R"({"open": "x"})";
    testing::writeText(journal, damaged);

    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    click(input, window->frame, 700, 400);
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
    std::optional<std::filesystem::path> part;
    ASSERT_TRUE(testing::until([&] { return (part = recordingPart()).has_value(); }, 15s)) << studio->standardError();
    const std::string movie = (part->parent_path() / part->stem()).string();
    EXPECT_TRUE(testing::until([&] {
        const auto items = CrashRecovery::read(folder, FileManager::standard());
        return items.size() == 1 && items[0].path == movie;
    }, 5s)) << "the take's entry replaces the damaged journal";
    EXPECT_EQ(testing::readText(std::filesystem::path(journal.string() + ".damaged")), damaged);
    ASSERT_NO_FATAL_FAILURE(endStudio(*studio));
}

// The card of an amber notice across the top part of a window's picture (its fill is the amber at
// a tenth over the page), whose right end holds its quiet button; none when no such card shows.
std::optional<QRect> amberCard(const QImage& shot)
{
    const QImage pixels = shot.convertToFormat(QImage::Format_RGB32);
    const auto tinted = [](QRgb pixel) {
        return qRed(pixel) >= 28 && qRed(pixel) <= 55 && qRed(pixel) > qGreen(pixel) && qGreen(pixel) > qBlue(pixel)
            && qRed(pixel) - qBlue(pixel) >= 10;
    };
    std::optional<QRect> card;
    for (int y = 0; y < std::min(400, pixels.height()); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int left = -1;
        int right = -1;
        int count = 0;
        for (int x = 0; x < pixels.width(); ++x) {
            if (!tinted(row[x]))
                continue;
            ++count;
            left = left < 0 ? x : left;
            right = x;
        }
        // A row through its text has fewer, but still a third of the window's width.
        if (count < pixels.width() / 3)
            continue;
        const QRect band(left, y, right - left + 1, 1);
        card = card ? card->united(band) : band;
    }
    return card && card->height() >= 20 ? card : std::nullopt;
}

// A damaged move log replaced by another page's pass: the Library opened after it shows so in its
// notice, again each time it opens (its passes read the new log), until its Dismiss; the next
// start shows it no more.
TEST(StudioProgramIntegration, TheReplacedMoveLogsNoticeStaysOnTheLibraryUntilDismissed)
{
    const std::filesystem::path root = LegacyPaths {testing::TestHome::path()}.recordingFolder(std::nullopt);
    const std::string damaged = R"({"entries": [{"from": )";
    testing::writeText(root / HomeFiles::takeLayout, damaged);
    // A take of an older arrangement, which the start's passes move into its dated folder.
    testing::makeTake(root / "take-2024-03-08-1000.mp4", 1, 160, 90);
    const std::string said = "take-layout.json in " + root.string()
        + " was damaged: a new move log replaced it, and its bytes are kept as take-layout.json.damaged.";
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";

    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    // The editor page's pass moves the take, and replaces the log.
    click(input, window->frame, 700, 400);
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_e});
    ASSERT_TRUE(testing::until([&] { return studio->standardError().find("Takes: " + said) != std::string::npos; }, 20s))
        << studio->standardError();
    ASSERT_TRUE(testing::until([&] {
        return StoredFile::text(root / HomeFiles::takeLayout, FileManager::standard()).value_or(damaged) != damaged;
    }, 20s)) << "the new log";
    EXPECT_EQ(testing::readText(root / "take-layout.json.damaged"), damaged);

    std::optional<QRect> card;
    for (const char* opening : {"after that pass", "again"}) {
        SCOPED_TRACE(std::string("the library opened ") + opening);
        pressChord(input, {XK_Control_L, XK_Shift_L, XK_e});
        pressChord(input, {XK_Control_L, XK_Shift_L, XK_y});
        ASSERT_TRUE(testing::until([&] {
            const QImage shot = screenshot(window->frame, shots / "library-move-log-notice.png");
            return showsCardPictures(shot, 150, 450) && (card = amberCard(shot)).has_value();
        }, 20s)) << studio->standardError();
    }
    EXPECT_NE(studio->standardError().find("Library: " + said), std::string::npos) << studio->standardError();

    click(input, window->frame, card->right() - 40, card->center().y());
    EXPECT_TRUE(testing::until([&] {
        return !amberCard(screenshot(window->frame, shots / "library-move-log-dismissed.png")).has_value();
    }, 10s)) << "Dismiss hides it";
    ASSERT_NO_FATAL_FAILURE(endStudio(*studio));

    const auto next = startStudio();
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *next, window));
    click(input, window->frame, 700, 400);
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_y});
    ASSERT_TRUE(testing::until([&] { return showsCardPictures(grabScreen(window->frame), 100, 450); }, 20s));
    EXPECT_FALSE(amberCard(screenshot(window->frame, shots / "library-move-log-next-start.png")).has_value())
        << "dismissed for that copy at the next start too";
    EXPECT_EQ(testing::readText(root / "take-layout.json.damaged"), damaged) << "the bytes stay";
    ASSERT_NO_FATAL_FAILURE(endStudio(*next));
}

// A home of a thousand takes of real small movies, each with its side files and catalog row: the
// library's key draws the page with its cards' pictures at once, a second time faster still, the
// page sits idle within its memory bound, scrolls to the end, the record hot key starts a take
// from there and SIGTERM ends the studio within a second. OSTREL_TEST_LIBRARY_TAKES measures
// another size.
TEST(StudioLibraryRealTime, ALibraryOfAThousandTakesDrawsAtOnceStaysWithinItsMemoryAndKeepsTheHotKeys)
{
    using Clock = std::chrono::steady_clock;
    const char* sized = std::getenv("OSTREL_TEST_LIBRARY_TAKES");
    const int takes = sized ? std::atoi(sized) : 1000;
    constexpr std::int64_t boundAboveIdle = 100;
    const LegacyPaths paths {testing::TestHome::path()};
    testing::makeLibraryOfSmallTakes(paths, takes);

    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    const std::int64_t idle = residentMegabytes(studio->pid());
    std::map<std::string, std::string> figures {{"takes", std::to_string(takes)}, {"idle MB", std::to_string(idle)}};
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    const auto frame = window->frame;
    const int height = static_cast<int>(frame.height);
    click(input, frame, 700, 400);

    // Each opening also pings the window until the cards show: the longest wait for an answer is
    // how long the page's making (at the first, the library's first read landing) held it.
    // Each is timed on the studio's own share of the clock.
    const auto open = [&](const std::string& name) {
        testing::WindowHold hold(window->windowID);
        testing::RunQueueWatch load(studio->pid());
        const auto pressed = Clock::now();
        pressChord(input, {XK_Control_L, XK_Shift_L, XK_y});
        const bool drawn = testing::until([&] { return showsCardPictures(grabScreen(frame), 150, 450); }, 20s);
        const auto lasted = Clock::now() - pressed;
        const testing::RunQueueFigures opening = load.stop();
        const std::int64_t ms = opening.ownPart(lasted).count();
        figures[name] = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(lasted).count())
            + " ms, of them the studio's own " + std::to_string(ms) + " ms (" + opening.text() + ")";
        figures[name + ": window held"] = std::to_string(hold.stop()) + " ms";
        EXPECT_TRUE(drawn) << name << ": no cards with pictures; " << studio->standardError();
        return ms;
    };
    const auto firstMs = open("first opening");
    EXPECT_LE(firstMs, takes > 1000 ? 2000 : 1000) << "the page drawn with its cards";
    click(input, frame, 41, 145); // the rail's Record item
    ASSERT_TRUE(testing::until([&] { return !showsCardPictures(grabScreen(frame), 150, 450); }, 10s));
    EXPECT_LE(open("second opening"), 300);

    // Idle on the page: the reads it started end, the processor rests and the memory stays bound.
    std::deque<std::pair<Clock::time_point, double>> samples;
    double idleCores = 1;
    const bool rests = testing::until([&] {
        samples.emplace_back(Clock::now(), processorSeconds(studio->pid()));
        while (samples.size() > 2 && samples.back().first - samples[1].first >= 3s)
            samples.pop_front();
        const auto span = std::chrono::duration<double>(samples.back().first - samples.front().first).count();
        if (span < 3)
            return false;
        idleCores = (samples.back().second - samples.front().second) / span;
        return idleCores <= 0.05;
    }, 60s);
    figures["idle cores on the page"] = std::to_string(idleCores);
    EXPECT_TRUE(rests) << "the page does not rest: " << idleCores << " of a core";
    // What the studio held while the machine kept it from its work (pictures on their way, a screen
    // grab 8 MB each) goes once it has caught up: a leak never does.
    std::int64_t onPage = 0;
    const bool bounded = testing::until([&] { return (onPage = residentMegabytes(studio->pid())) <= idle + boundAboveIdle; }, 10s);
    figures["page MB"] = std::to_string(onPage);
    EXPECT_TRUE(bounded) << "resident memory idle on the page: " << onPage << " MB against " << idle << " MB idle";
    (void)screenshot(frame, shots / "library-many-top.png");

    // To the end of the grid by dragging its scroll bar's handle (the light run at the column's
    // right edge) to the bottom, then the record key from there.
    const int bar = static_cast<int>(frame.width) - 37;
    // The top of the scroll bar's handle, the light run at the column's right edge.
    const auto handleTop = [&](const QImage& shot) {
        for (int y = 160; y < height; ++y) {
            if (shot.pixelColor(bar, y).value() > 40)
                return y;
        }
        return -1;
    };
    const auto dragToEnd = [&] {
        const int handle = handleTop(grabScreen(frame)) + 5;
        input.moveTo(static_cast<int>(frame.x) + bar, static_cast<int>(frame.y) + handle);
        input.sync();
        input.button(1, true);
        input.sync();
        for (int y = handle; y <= height - 35; y += 40) {
            input.moveTo(static_cast<int>(frame.x) + bar, static_cast<int>(frame.y) + y);
            input.sync();
        }
        input.button(1, false);
        // The rest of the way by the wheel over the grid.
        input.moveTo(static_cast<int>(frame.x) + 700, static_cast<int>(frame.y) + 500);
        for (int notch = 0; notch < 60; ++notch) {
            input.button(5, true);
            input.button(5, false);
        }
        input.sync();
        return testing::until([&] { return handleTop(grabScreen(frame)) > height - 80; }, 3s);
    };
    ASSERT_GE(handleTop(grabScreen(frame)), 0) << "no scroll bar; see " << shots / "library-many-top.png";
    ASSERT_TRUE(testing::until(dragToEnd, 30s)) << "the grid did not scroll to its end";
    QImage end;
    QImage previous;
    EXPECT_TRUE(testing::until([&] {
        end = grabScreen(frame);
        // Every card in view with its picture: some 5,000 coloured samples each.
        const bool settled = end == previous && showsCardPictures(end, 150, height - 20, 12 * 4000);
        previous = end;
        return settled;
    }, 15s)) << "the last cards show their pictures";
    (void)screenshot(frame, shots / "library-many-end.png");

    // A take by the record key; from its stop on the window is pinged without a pause until it is
    // saved and, when `settled`, until the catalog holds the review's note of it (the last of the
    // stop's edits). The longest wait for an answer is how long the stop's work held the window (a
    // ping still out at the end counts up to then).
    const auto takeOnce = [&](const std::string& name, bool settled) {
        const auto pressed = Clock::now();
        pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
        std::optional<std::filesystem::path> part;
        if (!testing::until([&] { return (part = recordingPart()).has_value(); }, 15s))
            return false;
        figures[name + ": record key to take"]
            = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed).count()) + " ms";
        if (!testing::until([&] {
                std::error_code error;
                return std::filesystem::file_size(*part, error) > 25'000 && !error;
            }, 30s))
            return false;
        testing::WindowHold hold(window->windowID);
        pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
        const std::filesystem::path saved = part->parent_path() / part->stem();
        bool stopped
            = testing::until([&] { return std::filesystem::exists(saved) && !std::filesystem::exists(*part); }, 30s);
        if (stopped && settled) {
            stopped = testing::until([&] {
                const auto offers = LibraryDesk::load(paths, FileManager::standard(), LibraryScope::catalog).recovery;
                return std::any_of(offers.begin(), offers.end(),
                    [&](const LibraryRecovery& offer) { return offer.kind == "edit" && offer.path == saved.string(); });
            }, 30s);
        }
        const std::int64_t longestMs = hold.stop();
        figures[name + ": window held after the stop"] = std::to_string(longestMs) + " ms";
        EXPECT_LE(longestMs, 500) << name << ": the window held after the take's stop";
        return stopped;
    };
    ASSERT_TRUE(takeOnce("first take", /*settled=*/true)) << studio->standardError();
    ASSERT_TRUE(takeOnce("second take", /*settled=*/false)) << studio->standardError();

    // At once, while the studio still settles the take it just saved into the library; timed on
    // the studio's own share of the clock (its threads' last samples stand once they end).
    testing::RunQueueWatch exitLoad(studio->pid());
    const auto terminated = Clock::now();
    studio->terminate();
    const auto ended = studio->waitFor(5s);
    const auto exitLasted = Clock::now() - terminated;
    const testing::RunQueueFigures exiting = exitLoad.stop();
    const std::int64_t exitMs = exiting.ownPart(exitLasted).count();
    figures["SIGTERM to exit"] = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(exitLasted).count())
        + " ms, of them the studio's own " + std::to_string(exitMs) + " ms (" + exiting.text() + ")";
    ::testing::Test::RecordProperty("library_figures", ::testing::PrintToString(figures));
    std::cout << ::testing::PrintToString(figures) << '\n';
    ASSERT_TRUE(ended) << "SIGTERM did not end the studio within 5 s";
    EXPECT_EQ(*ended, (ProcessExit {0, false})) << studio->standardError();
    EXPECT_LE(exitMs, 1000) << "SIGTERM to exit";
}

// A home of ten thousand takes of real small movies, each with its side files and catalog row, met
// as a person meets it: the library's key fills every card in view with its picture within 2 s
// without holding the window, the page comes to rest soon after (no read of every take's length
// hammering the processor and the window for seconds), and Settings opens and changes between
// Brand kits, Recording and Shortcuts without the window waiting on a look at the takes on disk.
TEST(StudioLibraryRealTime, TenThousandTakesFillTheGridInViewAtOnceAndSettingsAnswersAsItsPanesRead)
{
    using Clock = std::chrono::steady_clock;
    constexpr int takes = 10000;
    const LegacyPaths paths {testing::TestHome::path()};
    testing::makeLibraryOfSmallTakes(paths, takes);

    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    std::map<std::string, std::string> figures {{"takes", std::to_string(takes)}};
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    const auto frame = window->frame;
    const int height = static_cast<int>(frame.height);
    click(input, frame, 700, 400);

    // Every card in view with its picture: some 5,000 coloured samples each, as at the grid's end.
    // One look every 20 ms at most: each grabs the whole window through the X server, and grabbing
    // at the waits' own pace would take from the studio the processors it is timed on.
    Clock::time_point looked;
    const auto filled = [&] {
        if (Clock::now() - looked < 20ms)
            return false;
        looked = Clock::now();
        return showsCardPictures(grabScreen(frame), 150, height - 20, 12 * 4000);
    };
    // The fill and the reads after it are timed on the clock less the share of it the studio's
    // threads spent waiting for a processor the machine gave to others (or that two processors
    // could not give at once): the studio's own time, which a slow studio spends on any machine.
    // Their work is held in processor time too (on two loaded processors 2.4 to 2.7 s for the
    // fill, 4.4 to 5.2 s to the rest), so a studio that does more of it fails wherever it runs.
    std::int64_t filledMs = -1;
    std::int64_t restedMs = -1;
    double fillWork = 0;
    double restWork = 0;
    {
        testing::WindowHold hold(window->windowID);
        testing::RunQueueWatch fillLoad(studio->pid());
        testing::RunQueueWatch restLoad(studio->pid());
        const auto pressed = Clock::now();
        pressChord(input, {XK_Control_L, XK_Shift_L, XK_y});
        const bool shown = testing::until(filled, 30s);
        const auto filledAfter = Clock::now() - pressed;
        const testing::RunQueueFigures filling = fillLoad.stop();
        filledMs = filling.ownPart(filledAfter).count();
        fillWork = filling.ranSeconds;
        figures["grid in view filled"] = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(filledAfter).count())
            + " ms, of them the studio's own " + std::to_string(filledMs) + " ms (" + filling.text() + ")";
        figures["grid in view filled: window held"] = std::to_string(hold.stop()) + " ms";
        ASSERT_TRUE(shown) << "the cards in view never all showed their pictures; " << studio->standardError();
        // At rest: a second of the processor's time under a twentieth of a core.
        std::deque<std::pair<Clock::time_point, double>> samples;
        const bool rests = testing::until([&] {
            samples.emplace_back(Clock::now(), processorSeconds(studio->pid()));
            while (samples.size() > 2 && samples.back().first - samples[1].first >= 1s)
                samples.pop_front();
            const auto span = std::chrono::duration<double>(samples.back().first - samples.front().first).count();
            return span >= 1 && (samples.back().second - samples.front().second) / span <= 0.05;
        }, 60s);
        const auto restedAfter = Clock::now() - pressed;
        const testing::RunQueueFigures resting = restLoad.stop();
        restedMs = resting.ownPart(restedAfter).count();
        restWork = resting.ranSeconds;
        figures["page at rest after"] = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(restedAfter).count())
            + " ms, of them the studio's own " + std::to_string(restedMs) + " ms (" + resting.text() + ")";
        figures["page at rest: window held"] = std::to_string(hold.stop()) + " ms";
        EXPECT_TRUE(rests) << "the page never came to rest";
    }
    EXPECT_LE(filledMs, 2000) << "the grid in view filled";
    EXPECT_LE(std::stoll(figures["grid in view filled: window held"]), 500);
    EXPECT_LE(restedMs, 6000) << "the page's reads after the grid filled";
    EXPECT_LE(fillWork, 4.0) << "the fill's work, in processor seconds";
    EXPECT_LE(restWork, 8.0) << "the work to the page's rest, in processor seconds";
    (void)screenshot(frame, shots / "library-ten-thousand.png");

    // Settings from the rail, then its Brand kits, Recording and Shortcuts panes, each pinged from
    // the click until the page is drawn anew: the nav row chosen before gives up its fill, which it
    // does only once the click's work (the pane's reads among it) has let the window draw.
    const auto answers = [&](const std::string& name, int x, int y, const std::function<bool(const QImage&)>& shows) {
        // The pointer rests on the item first, so its hover is drawn before the pinging begins.
        input.moveTo(static_cast<int>(frame.x) + x, static_cast<int>(frame.y) + y);
        input.sync();
        QImage previous;
        (void)testing::until([&] {
            const QImage shot = grabScreen(frame);
            return std::exchange(previous, shot) == shot;
        }, 5s);
        testing::WindowHold hold(window->windowID);
        click(input, frame, x, y);
        const bool shown = testing::until([&] { return shows(grabScreen(frame)); }, 20s);
        const std::int64_t held = hold.stop();
        figures[name + ": window held"] = std::to_string(held) + " ms";
        (void)screenshot(frame, shots / ("settings-ten-thousand-" + name + ".png"));
        EXPECT_TRUE(shown) << name << ": the pane did not show";
        EXPECT_LE(held, 300) << name << ": the window held";
    };
    constexpr int navX = 105;
    constexpr int generalRow = 120;
    // The rail's Library item holds the fill of the page shown until Settings is drawn.
    const QColor railFill = grabScreen(frame).pixelColor(41, 275);
    answers("open", 41, settingsRailRow, [&](const QImage& shot) { return !testing::near(shot.pixelColor(41, 275), railFill, 6); });
    const QColor chosen = grabScreen(frame).pixelColor(navX, generalRow);
    int before = generalRow;
    for (const auto& [pane, row] : {std::pair<std::string, int> {"brand-kits", 229}, {"recording", 157}, {"shortcuts", 193}}) {
        answers(pane, 141, row, [&, was = before](const QImage& shot) {
            return !testing::near(shot.pixelColor(navX, was), chosen, 6) && testing::near(shot.pixelColor(navX, row), chosen, 6);
        });
        before = row;
    }
    ::testing::Test::RecordProperty("library_figures", ::testing::PrintToString(figures));
    std::cout << ::testing::PrintToString(figures) << '\n';
    ASSERT_NO_FATAL_FAILURE(endStudio(*studio));
}

// What ffprobe says of the first picture of a file or a stream's address: its size and colour tags.
std::map<std::string, std::string> pictureTags(const std::string& input)
{
    std::vector<std::string> arguments {"-v", "error"};
    if (input.starts_with("rtmp"))
        arguments.insert(arguments.end(), {"-rw_timeout", "5000000"});
    arguments.insert(arguments.end(), {"-select_streams", "v:0", "-show_entries",
        "stream=width,height,color_space,color_primaries,color_transfer,color_range", "-of", "default=noprint_wrappers=1", input});
    const ProcessResult read = runProcess({.program = "/usr/bin/ffprobe", .arguments = arguments}, 20s);
    std::map<std::string, std::string> tags;
    std::istringstream lines(read.output);
    for (std::string line; std::getline(lines, line);)
        if (const auto equals = line.find('='); equals != std::string::npos)
            tags[line.substr(0, equals)] = line.substr(equals + 1);
    return tags;
}

// Expects an output of the studio to be tagged BT.709 in limited range and to hold the navy of the
// screen's left half and the yellow of its right half as BT.709 gives them, read a quarter down,
// away from the bubble; of a file, in its first picture from `seconds` on.
void expectTaggedNavyAndYellow(const std::string& label, const std::string& input, double seconds = 0)
{
    SCOPED_TRACE(label);
    const auto tags = pictureTags(input);
    ASSERT_TRUE(tags.contains("width") && tags.contains("height")) << "ffprobe reads no picture in " << input;
    for (const char* key : {"color_space", "color_primaries", "color_transfer"})
        EXPECT_EQ(tags.at(key), "bt709") << key;
    EXPECT_EQ(tags.at("color_range"), "tv");
    const int width = std::stoi(tags.at("width"));
    const int height = std::stoi(tags.at("height"));
    EXPECT_GE(height, 720) << "the studio's outputs here are high definition";
    testing::expectBT709ColourBars(input, width, height, height / 4, seconds);
}

// A person shows a window of navy and yellow and records it as a Quick take, exports it from its
// review, then goes live with the same picture: the take, its export, the stream at the ingest
// and the live take all carry the colours BT.709 gives them and say so, so every player shows
// them alike.
TEST(StudioProgramIntegration, TakesExportsAndTheStreamCarryTheColoursOfTheScreenTaggedAsBT709)
{
    if (const auto missing = liveServicesMissing())
        GTEST_SKIP() << *missing;
    LiveDesk desk;
    ASSERT_NO_FATAL_FAILURE(expectUsable(desk));
    auto& [content, input, painter, keyring] = desk;
    const std::string key = "colours-" + std::to_string(::getpid());
    const std::string stream = ingestDestination(key) + "/" + key;
    const LegacyPaths paths {testing::TestHome::path()};

    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    click(input, window->frame, 700, 400);
    // Navy on the screen's left half, yellow on its right, over everything; the pointer at the
    // bottom, away from where the colours are read.
    const auto showColours = [&] {
        return std::pair {painter.window({.x = 0, .y = 0, .width = 960, .height = 1080, .colour = 0x000080, .overrideRedirect = true}),
            painter.window({.x = 960, .y = 0, .width = 960, .height = 1080, .colour = 0xFFFF00, .overrideRedirect = true})};
    };
    input.moveTo(10, 1070);
    input.sync();
    auto colours = showColours();

    // A Quick take of some seconds.
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
    std::optional<std::filesystem::path> part;
    ASSERT_TRUE(testing::until([&] { return (part = recordingPart()).has_value(); }, 20s)) << studio->standardError();
    ASSERT_TRUE(testing::until([&] {
        const auto growing = testing::probe(*part);
        return growing && growing->duration >= 2.0;
    }, 30s)) << "the take records";
    pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
    const std::filesystem::path movie = part->parent_path() / part->stem();
    ASSERT_TRUE(testing::until([&] { return std::filesystem::exists(movie) && !std::filesystem::exists(*part); }, 30s));
    ASSERT_TRUE(testing::until([&] {
        const LibraryView library = LibraryDesk::load(paths, FileManager::standard());
        // The review the stop opens keeps its own edit entry.
        return std::none_of(library.recovery.begin(), library.recovery.end(),
            [&](const auto& item) { return item.kind == "recording" && item.path == movie.string(); });
    }, 15s)) << "the take saved";
    painter.unmap(colours.first);
    painter.unmap(colours.second);

    // "Export file" at the right of the review's bar.
    const std::filesystem::path exported = movie.parent_path() / (movie.stem().string() + "-export.mp4");
    (void)settledScreenshot(window->frame, shots / "colours-review.png", QImage());
    ASSERT_TRUE(testing::until([&] {
        click(input, window->frame, static_cast<int>(window->frame.width) - 139, 48);
        return testing::until([&] { return std::filesystem::exists(exported); }, 15s);
    }, 60s)) << "the export did not end; see " << shots / "colours-review.png";

    // Go live with the colours on the screen again, until the ingest's picture shows them.
    ASSERT_NO_FATAL_FAILURE(pressGoLive(input, window->frame, shots / "colours-live.png"));
    std::map<std::string, std::string> live;
    ASSERT_TRUE(testing::until([&] {
        live = pictureTags(stream);
        return live.contains("width") && live.contains("height");
    }, 40s)) << "the ingest receives the stream\n" << studio->standardError();
    std::optional<std::filesystem::path> livePart;
    ASSERT_TRUE(testing::until([&] { return (livePart = recordingPart()).has_value(); }, 20s)) << "the live take records";
    input.moveTo(10, 1070);
    input.sync();
    std::optional<testing::ProbedMovie> liveSoFar;
    ASSERT_TRUE(testing::until([&] { return (liveSoFar = testing::probe(*livePart)).has_value(); }, 20s));
    colours = showColours();
    // The live take began with the studio's window on the screen; the colours come from here on.
    const double colouredFrom = liveSoFar->duration + 2.0;
    const int width = std::stoi(live.at("width"));
    const int height = std::stoi(live.at("height"));
    ASSERT_TRUE(testing::until([&] {
        const auto yellow = testing::firstPictureCodes(stream, width, height, width * 3 / 4, height / 4);
        return yellow && yellow->y > 150 && yellow->cb < 60;
    }, 40s)) << "the stream shows the colours";
    (void)screenshot(window->frame, shots / "colours-on-air.png");

    expectTaggedNavyAndYellow("the take", movie.string());
    expectTaggedNavyAndYellow("its export", exported.string());
    expectTaggedNavyAndYellow("the stream at the ingest", stream);
    painter.unmap(colours.first);
    painter.unmap(colours.second);
    ASSERT_NO_FATAL_FAILURE(endStudio(*studio));
    const std::filesystem::path liveTake = livePart->parent_path() / livePart->stem();
    expectTaggedNavyAndYellow("the live take", liveTake.string(), colouredFrom);
    for (const std::filesystem::path& file : {movie, exported, liveTake})
        EXPECT_EQ(testing::decodeErrors(file), "") << file;
}

// The work a take's review starts, each held until the test lets it go: the studio's ffmpeg (the
// real ffprobe beside it) and speech helper, and the stand-in share service where the studio has
// signed in before (the takes themselves are not sent there, so the only upload is a share's).
struct HeldReviewWork {
    struct Job {
        const char* job;
        QPoint button; // in the review, before any line shows beside the bar's buttons
        std::filesystem::path program;
        std::function<bool(const std::filesystem::path& movie)> ended;
    };

    std::filesystem::path ffmpeg = testing::gatedProgram(testing::TestHome::path() / "bin" / "ffmpeg",
        "exec /usr/bin/ffmpeg \"$@\"\n");
    testing::GatedSpeechHelper speech = testing::gatedSpeechHelper(testing::TestHome::path() / "bin");
    testing::ShareStandIn service {/*tls=*/false};

    HeldReviewWork()
    {
        std::filesystem::create_symlink("/usr/bin/ffprobe", testing::TestHome::path() / "bin" / "ffprobe");
        const LegacyPaths paths {testing::TestHome::path()};
        ShareDesk::storeSession(service.base(), "desk-1", "session-1", "ada@example.org", paths, FileManager::standard());
        EXPECT_EQ(UploadDesk::saveAutoUpload(false, paths, FileManager::standard()), std::nullopt);
    }

    // The built studio, its ffmpeg, speech helper and share service these.
    [[nodiscard]] std::unique_ptr<ChildProcess> start() const
    {
        return startStudio({}, testing::TestHome::path(),
            {{"FFMPEG_PATH", ffmpeg.string()}, {"OSTREL_PARAKEET_BIN", speech.helper.string()},
                {"OSTREL_PARAKEET_MODEL", speech.model.string()}, {"OSTREL_SHARE_BASE", service.base()}});
    }

    // "Export file", "Share link" and "Transcribe" on the review of a window `width` wide, each with
    // its end: the export whole (read back with ffprobe), the share's copy uploaded, the words stored.
    [[nodiscard]] std::vector<Job> jobs(int width) const
    {
        const auto exportedWhole = [](const std::filesystem::path& movie) {
            const auto made = testing::probe(movie.parent_path() / (movie.stem().string() + "-export.mp4"));
            const auto take = testing::probe(movie);
            return made && take && made->first("video") && std::abs(made->duration - take->duration) < 0.5;
        };
        return {
            {"export", {width - 139, 48}, ffmpeg, exportedWhole},
            {"share", {width - 240, 48}, ffmpeg,
                [this, exportedWhole](const std::filesystem::path& movie) {
                    return exportedWhole(movie) && !service.requestsTo("PUT", "/put/").empty();
                }},
            {"transcription", {319, 110}, speech.helper,
                [](const std::filesystem::path& movie) {
                    return !SpeechDesk::saved(movie, FileManager::standard()).cues.empty();
                }},
        };
    }
};

// On a take's review, "Export file", "Share link" or "Transcribe" pressed, then the Library at once
// with its hot key: the studio's ffmpeg and speech helper, held until the Library shows, then do
// their work, and it runs to its end: the export whole (read back with ffprobe), the share's copy
// uploaded, the words stored with the take. The review opened again from Screens › Review says so
// (screenshots).
TEST(StudioProgramIntegration, AnExportAShareAndATranscriptionStartedOnTheReviewEndWholeWhileTheLibraryShows)
{
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const HeldReviewWork held;
    const auto studio = held.start();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    click(input, window->frame, 700, 400);

    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    for (const HeldReviewWork::Job& job : held.jobs(static_cast<int>(window->frame.width))) {
        SCOPED_TRACE(job.job);
        std::filesystem::remove(job.program.string() + ".started");
        std::filesystem::remove(job.program.string() + ".open");
        const std::filesystem::path movie = recordQuickTake(input, *studio);
        ASSERT_FALSE(movie.empty());
        const std::filesystem::path shot = shots / fmt::format("studio-review-{}-pressed.png", job.job);
        const QImage review = settledScreenshot(window->frame, shot, QImage());
        ASSERT_TRUE(testing::until([&] {
            click(input, window->frame, job.button.x(), job.button.y());
            // Long enough for the plan's ffprobe: a second click would land on Cancel.
            return testing::until([&] { return std::filesystem::exists(job.program.string() + ".started"); }, 10s);
        }, 30s)) << "the " << job.job << " did not start; see " << shot;

        pressChord(input, {XK_Control_L, XK_Shift_L, XK_y});
        (void)settledScreenshot(window->frame, shots / fmt::format("studio-library-during-{}.png", job.job), review);
        testing::writeText(job.program.string() + ".open", "");
        EXPECT_TRUE(testing::until([&] { return job.ended(movie); }, 60s))
            << "the " << job.job << " ran to its end\n" << studio->standardError();

        // Screens › Review: the take's review again, saying how its work ended.
        const QImage library = grabScreen(window->frame);
        click(input, window->frame, 151, 9);
        ASSERT_TRUE(testing::until([&] { return grabScreen(window->frame) != library; }, 10s)) << "the Screens menu opens";
        pressChord(input, {XK_Down});
        pressChord(input, {XK_Down});
        pressChord(input, {XK_Down});
        pressChord(input, {XK_Return});
        (void)settledScreenshot(window->frame, shots / fmt::format("studio-review-after-{}.png", job.job), library);
    }
    studio->terminate();
    if (!studio->waitFor(60s))
        studio->kill();
}

// The studio's windows other than `except` on the X server.
std::optional<ShareableWindow> anotherStudioWindow(ShareableContent& content, pid_t pid, std::uint32_t except)
{
    for (const ShareableWindow& window : content.snapshot().windows) {
        if (window.windowID != except && window.owningApplication && window.owningApplication->processID == pid
            && window.title == "Ostrel" && window.frame.width >= 960)
            return window;
    }
    return std::nullopt;
}

// Screens › Review in the window at `frame`: the review of the newest take.
void openTheReview(testing::XTestInput& input, const ShareableRect& frame)
{
    const QImage before = grabScreen(frame);
    click(input, frame, 151, 9);
    ASSERT_TRUE(testing::until([&] { return grabScreen(frame) != before; }, 10s)) << "the Screens menu opens";
    pressChord(input, {XK_Down});
    pressChord(input, {XK_Down});
    pressChord(input, {XK_Down});
    pressChord(input, {XK_Return});
}

// Two windows: on a take's review in the first, "Export file", "Share link" or "Transcribe"
// pressed, then Ostrel › New Window, and the first window closed as its title bar's close does
// while the studio's ffmpeg or speech helper is held. Once let go, the work runs to its end: the
// export whole (read back with ffprobe), the share's copy uploaded, the words stored with the
// take. The window left says how it ended where the person looks next: its review opened after
// the export's end, its review open while the share ends, its Library while the words come
// (screenshots). The window left is the first of the next round.
TEST(StudioProgramIntegration, AnExportAShareAndATranscriptionOfAWindowClosedMeanwhileEndWholeAndTheOtherWindowSaysHow)
{
    XcbShareableContent content;
    testing::XTestInput input;
    testing::XPainter painter;
    ASSERT_TRUE(input.connected() && painter.usable()) << "needs the X server of scripts/test-services";
    const HeldReviewWork held;
    const auto studio = held.start();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));

    // Where the window left is looked at: its review opened once the work has ended, its review
    // open while it ends, its Library while it ends; one each of the export, the share and the
    // transcription, in that order.
    enum class Look { reviewAfter, reviewDuring, library };
    const std::vector<HeldReviewWork::Job> jobs = held.jobs(static_cast<int>(window->frame.width));
    const Look looks[] = {Look::reviewAfter, Look::reviewDuring, Look::library};
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    for (std::size_t round = 0; round < jobs.size(); ++round) {
        const HeldReviewWork::Job& job = jobs[round];
        const Look look = looks[round];
        SCOPED_TRACE(job.job);
        std::filesystem::remove(job.program.string() + ".started");
        std::filesystem::remove(job.program.string() + ".open");
        click(input, window->frame, 700, 400);
        const std::filesystem::path movie = recordQuickTake(input, *studio);
        ASSERT_FALSE(movie.empty());
        const std::filesystem::path shot = shots / fmt::format("windows-review-{}-pressed.png", job.job);
        (void)settledScreenshot(window->frame, shot, QImage());
        ASSERT_TRUE(testing::until([&] {
            click(input, window->frame, job.button.x(), job.button.y());
            // Long enough for the plan's ffprobe: a second click would land on Cancel.
            return testing::until([&] { return std::filesystem::exists(job.program.string() + ".started"); }, 10s);
        }, 30s)) << "the " << job.job << " did not start; see " << shot;

        // Ostrel › New Window, then the first window closed.
        pressChord(input, {XK_Control_L, XK_n});
        std::optional<ShareableWindow> other;
        ASSERT_TRUE(testing::until([&] {
            return (other = anotherStudioWindow(content, studio->pid(), window->windowID)).has_value();
        }, 20s)) << "a second window opens\n" << studio->standardError();
        painter.askToClose(window->windowID);
        ASSERT_TRUE(testing::until([&] {
            const auto windows = content.snapshot().windows;
            return std::none_of(windows.begin(), windows.end(),
                [&](const ShareableWindow& shown) { return shown.windowID == window->windowID; });
        }, 20s)) << "the first window closes";
        window = other;
        ASSERT_TRUE(studio->isRunning()) << "the studio goes on with the window left";
        click(input, window->frame, 700, 400);
        if (look == Look::reviewDuring) {
            ASSERT_NO_FATAL_FAILURE(openTheReview(input, window->frame));
        }
        if (look == Look::library)
            pressChord(input, {XK_Control_L, XK_Shift_L, XK_y});
        const QImage before = settledScreenshot(window->frame, shots / fmt::format("windows-before-{}-ends.png", job.job), QImage());

        testing::writeText(job.program.string() + ".open", "");
        EXPECT_TRUE(testing::until([&] { return job.ended(movie); }, 60s))
            << "the " << job.job << " ran to its end\n" << studio->standardError();
        if (look == Look::reviewAfter) {
            ASSERT_NO_FATAL_FAILURE(openTheReview(input, window->frame));
        }
        // The window left says how it ended: the review in the line under its bar, the Library
        // in the line under its takes; neither said anything there before.
        const std::filesystem::path after = shots / fmt::format("windows-after-{}.png", job.job);
        const QImage said = settledScreenshot(window->frame, after, before);
        const QRect line = look == Look::library ? QRect(350, 880, 760, 20) : QRect(720, 90, 400, 22);
        const auto text = [](const QColor& colour) { return colour.lightness() > 120; };
        if (look != Look::reviewAfter) {
            EXPECT_FALSE(middleOf(before, line, 40, text)) << "a line before the end";
        }
        EXPECT_TRUE(middleOf(said, line, 40, text)) << "nothing said of the " << job.job << "; see " << after;
    }
    studio->terminate();
    if (!studio->waitFor(60s))
        studio->kill();
}

// Going live to the ingest of the test services and pressing Stop once the ingest has the stream,
// five times over: each session ends as asked, and the log says only that it went live and was
// stopped, never what the encoder said of the input the studio closed to end it.
TEST(StudioProgramIntegration, AStopOnTheGoLivePageThatEndsTheSessionAsAskedLogsNothingTheEncoderSaid)
{
    if (const auto missing = liveServicesMissing())
        GTEST_SKIP() << *missing;
    LiveDesk desk;
    ASSERT_NO_FATAL_FAILURE(expectUsable(desk));
    auto& [content, input, painter, keyring] = desk;
    const std::string key = "stops-" + std::to_string(::getpid());
    const std::string stream = ingestDestination(key) + "/" + key;
    const std::filesystem::path log = LegacyPaths {testing::TestHome::path()}.logFile();
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    const auto studio = startStudio();
    std::optional<ShareableWindow> window;
    ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
    const auto count = [&](std::string_view line) {
        const std::string text = testing::readText(log);
        std::size_t found = 0;
        for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++found;
        return found;
    };
    constexpr std::size_t stops = 5;
    ASSERT_NO_FATAL_FAILURE(pressGoLive(input, window->frame, shots / "live-stops.png"));
    for (std::size_t stop = 1; stop <= stops; ++stop) {
        SCOPED_TRACE(stop);
        if (stop > 1) {
            ASSERT_NO_FATAL_FAILURE(pressTheLiveButton(input, window->frame, shots / "live-stops.png"));
        }
        ASSERT_TRUE(testing::until([&] { return count("Live: going live to ") == stop; }, 30s))
            << testing::readText(log) << studio->standardError();
        const ProcessResult sent = runProcess({.program = "/usr/bin/ffprobe", .arguments = {"-v", "error",
            "-rw_timeout", "5000000", "-show_entries", "stream=codec_name", "-of", "csv=p=0", stream}}, 20s);
        EXPECT_NE(sent.output.find("h264"), std::string::npos) << "the ingest receives the stream " << sent.error;
        ASSERT_NO_FATAL_FAILURE(pressTheLiveButton(input, window->frame, shots / "live-stops-live.png"));
        ASSERT_TRUE(testing::until([&] { return count("Live: the session was stopped.") == stop; }, 30s))
            << testing::readText(log);
        // The page takes the next Go live once the live take is saved and it shows that.
        ASSERT_TRUE(testing::until([&] { return !recordingPart().has_value(); }, 30s)) << "the live take is saved";
        (void)settledScreenshot(window->frame, shots / "live-stops-stopped.png", QImage());
    }
    ASSERT_NO_FATAL_FAILURE(endStudio(*studio));
    const std::string text = testing::readText(log);
    EXPECT_EQ(text.find("ffmpeg said"), std::string::npos) << text;
    EXPECT_EQ(count("Live: the session was stopped."), stops) << text;
}

// A take recorded while the Library shows, its page opened before the record hot key or during the
// take: while it records no page offers it (nor anything else) as a recording that did not finish,
// so nothing there can close its entry, which the journal keeps all along; a kill during it is
// salvaged and offered at the next start as any other take a crash cut off.
void recordOnTheLibraryAndKill(bool libraryFirst, const std::string& shot)
{
    XcbShareableContent content;
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const std::filesystem::path shots = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    const LegacyPaths paths {testing::TestHome::path()};
    std::optional<std::filesystem::path> part;
    {
        const auto studio = startStudio();
        std::optional<ShareableWindow> window;
        ASSERT_NO_FATAL_FAILURE(waitForStudioWindow(content, *studio, window));
        click(input, window->frame, 700, 400);
        const auto libraryShown = [&] {
            const QImage library = screenshot(window->frame, shots / (shot + "-library.png"));
            return library.pixelColor(14, libraryRailRow) != library.pixelColor(14, libraryRailRow - 64);
        };
        if (libraryFirst) {
            pressChord(input, {XK_Control_L, XK_Shift_L, XK_y});
            ASSERT_TRUE(testing::until(libraryShown, 20s)) << "see " << shots / (shot + "-library.png");
        }
        pressChord(input, {XK_Control_L, XK_Shift_L, XK_r});
        ASSERT_TRUE(testing::until([&] { return (part = recordingPart()).has_value(); }, 20s)) << studio->standardError();
        if (!libraryFirst) {
            pressChord(input, {XK_Control_L, XK_Shift_L, XK_y});
            ASSERT_TRUE(testing::until(libraryShown, 20s)) << "see " << shots / (shot + "-library.png");
        }
        // The library reads the catalog again every 2 s: by 6 s of the take it has read the take's
        // entry more than once.
        bool offered = false;
        ASSERT_TRUE(testing::until([&] {
            const QImage seen = screenshot(window->frame, shots / (shot + "-recording.png"));
            if (!offered && amberButton(seen, seen.height()))
                offered = seen.save(QString::fromStdString((shots / (shot + "-offered.png")).string()));
            const auto growing = testing::probe(*part);
            return growing && growing->duration >= 6.0;
        }, 40s)) << "the take is written a fragment at a time";
        EXPECT_FALSE(offered) << "a recovery offer shows while the take records; see " << shots / (shot + "-offered.png");
        EXPECT_TRUE(libraryShown()) << "the Library stays in view while the take records";
        const std::string movie = (part->parent_path() / part->stem()).string();
        const auto journal = CrashRecovery::read(paths.catalogFile(std::nullopt).parent_path(), FileManager::standard());
        EXPECT_TRUE(std::any_of(journal.begin(), journal.end(),
            [&](const CrashRecovery::Item& item) { return item.path == movie && item.kind == "recording"; }))
            << "the journal holds the take open while it records";
        studio->kill();
        EXPECT_EQ(studio->wait(), (ProcessExit {128 + SIGKILL, true}));
    }
    std::unique_ptr<ChildProcess> studio;
    ASSERT_NO_FATAL_FAILURE(restartAfterTheKill(*part, studio));
    expectTheOfferAndQuit(content, *studio, shots / (shot + "-offer.png"));
}

TEST(StudioProgramIntegration, ATakeStartedByTheHotKeyOnTheLibraryIsOfferedOnlyAfterAKillCutItOff)
{
    recordOnTheLibraryAndKill(/*libraryFirst=*/true, "library-hot-key-take");
}

TEST(StudioProgramIntegration, ATakeWhoseWindowTurnsToTheLibraryIsOfferedOnlyAfterAKillCutItOff)
{
    recordOnTheLibraryAndKill(/*libraryFirst=*/false, "library-mid-take");
}

} // namespace
} // namespace ostrel
