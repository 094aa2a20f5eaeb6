// The built OstrelMac as a person meets it, on the X server of the test services with a home of its
// own: it opens the studio window (saved as a screenshot for the record), quits on Ctrl+Q, and a
// later start hands its ostrel:// link to the studio that runs and ends.
#include "Foregrounder.hpp"
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "QtTestApplication.hpp"
#include "SingleInstance.hpp"
#include "StudioRig.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/NotificationCenter.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"
#include "XTestInput.hpp"
#include "ZephylTheme.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include <X11/keysym.h>

#include <chrono>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// The environment of a studio started by a person on this machine, inside the test's own home.
std::map<std::string, std::string> studioEnvironment()
{
    const std::string home = testing::TestHome::path().string();
    return {{"OSTREL_HOME", home}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_DATA_HOME", home + "/.local/share"}, {"XDG_RUNTIME_DIR", home + "/runtime"}};
}

std::unique_ptr<ChildProcess> startStudio(std::vector<std::string> arguments = {})
{
    std::filesystem::create_directories(testing::TestHome::path() / "runtime");
    std::filesystem::permissions(testing::TestHome::path() / "runtime", std::filesystem::perms::owner_all);
    return ChildProcess::launch({testing::builtProgram("OstrelMac"), std::move(arguments), studioEnvironment()});
}

// The studio's main window on the X server, once it is shown.
std::optional<ShareableWindow> studioWindow(ShareableContent& content, pid_t pid)
{
    for (const ShareableWindow& window : content.snapshot().windows) {
        if (window.owningApplication && window.owningApplication->processID == pid && window.title == "Ostrel"
            && window.frame.width >= 960)
            return window;
    }
    return std::nullopt;
}

// Part of the X server's screen, as any screenshot tool takes it, also saved as a PNG.
QImage screenshot(const ShareableRect& frame, const std::filesystem::path& file)
{
    std::filesystem::create_directories(file.parent_path());
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, static_cast<int>(frame.x), static_cast<int>(frame.y),
                                static_cast<int>(frame.width), static_cast<int>(frame.height))
                            .toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(file.string())));
    return shot;
}

void pressChord(testing::XTestInput& input, std::initializer_list<std::uint32_t> keys)
{
    for (const std::uint32_t key : keys)
        input.key(key, true);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        input.key(*key, false);
    input.sync();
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
    EXPECT_EQ(arrival->note, Foregrounder::signInRefused);
    const auto ended = later->waitFor(20s);
    ASSERT_TRUE(ended);
    EXPECT_EQ(*ended, (ProcessExit {0, false})) << later->standardError();
}

} // namespace
} // namespace ostrel
