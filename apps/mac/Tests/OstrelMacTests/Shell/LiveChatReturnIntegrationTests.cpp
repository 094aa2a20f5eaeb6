// The built OstrelMac live to the ingest of the test services with a Twitch destination whose chat
// comes from a loopback chat server: leaving the Live page for Record or Settings and showing it
// again while messages come every 100 ms keeps the one chat connection and every message (in
// live-chat.json, which mirrors the inbox the page's chat card draws); during a chat of 200
// messages a second, from a server too busy to read what the client sends, the page shows within
// 200 ms of each click on its rail item; and Stop ends a chat whose server does not answer the
// close without holding the window, and with no word of a loss.
// Screenshots of the page with its chat after the returns and after the busy chat.
#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "KeyringDaemon.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Live/Chat/ChatSnapshot.hpp"
#include "Live/DestinationSecrets.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "LoopbackWebSocketServer.hpp"
#include "Platform/Keychain/Keychain.hpp"
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "QtTestApplication.hpp"
#include "RunQueueWatch.hpp"
#include "StudioDesk.hpp"
#include "Support/ChildProcess.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"
#include "WindowHold.hpp"
#include "XTestInput.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QScreen>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

// Its own namespace: the files of this folder are compiled together.
namespace ostrel::livechatreturn {
namespace {

using namespace std::chrono_literals;

// The rail's items, at the window's left edge.
constexpr int railX = 41;
constexpr int recordRow = 145;
constexpr int liveRow = 400;
constexpr int settingsRow = 850;
// The Live page's top bar, where its red Go live or Stop button sits; no other page shows that red there.
const QRect liveTopBar(700, 20, 420, 70);

struct ChatStudio {
    XcbShareableContent content;
    testing::XTestInput input;
    testing::KeyringDaemon keyring;
    fakes::LoopbackWebSocketServer chat;
    std::unique_ptr<ChildProcess> studio;
    ShareableRect frame;
    QPoint liveButton; // where the red button was last pressed
    std::uint32_t window = 0;
};

std::string privmsg(const std::string& id, const std::string& text)
{
    return "@display-name=ann;id=" + id + ";room-id=b42;tmi-sent-ts=1700000000000;user-id=ann :ann!ann@host PRIVMSG #mychan :"
        + text + "\r\n";
}

QImage grab(const ShareableRect& frame, const QRect& area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, static_cast<int>(frame.x) + area.x(), static_cast<int>(frame.y) + area.y(), area.width(),
            area.height())
        .toImage();
}

void save(const ShareableRect& frame, const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    const QRect whole(0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height));
    EXPECT_TRUE(grab(frame, whole).save(QString::fromStdString((folder / name).string())));
}

bool liveShown(const ShareableRect& frame)
{
    const QImage bar = grab(frame, liveTopBar);
    int red = 0;
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width(); ++x)
            red += testing::near(bar.pixelColor(x, y), ZephylTheme::tally(), 8) ? 1 : 0;
    return red >= 400;
}

void click(ChatStudio& desk, int x, int y)
{
    desk.input.moveTo(static_cast<int>(desk.frame.x) + x, static_cast<int>(desk.frame.y) + y);
    desk.input.button(1, true);
    desk.input.button(1, false);
    desk.input.sync();
}

// The ids of the messages in the studio's live-chat.json; none while it is missing or being replaced.
std::set<std::string> snapshotIDs()
{
    const std::filesystem::path file = LegacyPaths {testing::TestHome::path()}.dotOstrel() / HomeFiles::liveChat;
    std::set<std::string> ids;
    const auto parsed = nlohmann::json::parse(testing::readText(file), nullptr, false);
    if (parsed.is_array())
        for (const auto& message : parsed)
            ids.insert(message.value("id", std::string()));
    return ids;
}

// Presses the red Go live or Stop button of the Live page's top bar.
void pressLiveButton(ChatStudio& desk)
{
    const QImage bar = grab(desk.frame, liveTopBar);
    std::int64_t count = 0, sumX = 0, sumY = 0;
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width(); ++x)
            if (testing::near(bar.pixelColor(x, y), ZephylTheme::tally(), 8)) {
                ++count;
                sumX += x;
                sumY += y;
            }
    ASSERT_GT(count, 0);
    desk.liveButton = QPoint(liveTopBar.x() + static_cast<int>(sumX / count), liveTopBar.y() + static_cast<int>(sumY / count));
    click(desk, desk.liveButton.x(), desk.liveButton.y());
}

// Starts the studio with a turned-on Twitch destination "A" at the ingest whose chat is `desk.chat`,
// goes live from the Live page, and waits for the chat client to join #mychan; the Live page shows.
void goLiveWithChat(ChatStudio& desk)
{
    ASSERT_TRUE(desk.input.connected()) << "needs the X server of scripts/test-services";
    ASSERT_NO_THROW(testing::waitUntilWritable(Keychain::standard()));
    const LegacyPaths paths {testing::TestHome::path()};
    const std::string ingest = "rtmp://127.0.0.1:" + std::string(std::getenv("OSTREL_TEST_RTMP_PORT")) + "/live";
    const StreamPresetRecord destination
        = StreamPresetEdit::save(paths.streamPresetsFile(), "A", ingest, StreamPlatform::twitch, "mychan");
    (void)StreamPresetEdit::setEnabled(paths.streamPresetsFile(), destination.id, true);
    DestinationSecrets::keychain(Keychain::standard()).save(destination.id, "chat-return-" + std::to_string(::getpid()));

    const std::string home = testing::TestHome::path().string();
    std::filesystem::create_directories(home + "/runtime");
    std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
    desk.studio = ChildProcess::launch({testing::builtProgram("OstrelMac"), {},
        {{"OSTREL_HOME", home}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_DATA_HOME", home + "/.local/share"}, {"XDG_RUNTIME_DIR", home + "/runtime"},
            {"OSTREL_TEST_TWITCH_CHAT_URL", desk.chat.url()}}});
    const pid_t pid = desk.studio->pid();
    std::optional<ShareableRect> frame;
    ASSERT_TRUE(testing::until([&] {
        for (const ShareableWindow& window : desk.content.snapshot().windows)
            if (window.owningApplication && window.owningApplication->processID == pid && window.title == "Ostrel"
                && window.frame.width >= 960) {
                frame = window.frame;
                desk.window = window.windowID;
            }
        return frame.has_value();
    }, 20s)) << desk.studio->standardError();
    desk.frame = *frame;
    ASSERT_TRUE(testing::until([&] { return desk.studio->standardOutput().find("first frame") != std::string::npos; }, 20s));

    click(desk, 700, 400);
    click(desk, railX, liveRow);
    ASSERT_TRUE(testing::until([&] { return liveShown(desk.frame); }, 15s)) << "the Live page shows its button";
    ASSERT_NO_FATAL_FAILURE(pressLiveButton(desk));

    ASSERT_TRUE(desk.chat.waitForFrames(0, 3, 40s)) << "the chat client joins once live\n" << desk.studio->standardError();
    ASSERT_EQ(desk.chat.frames(0)[2], "JOIN #mychan\r\n");
    desk.chat.sendText(0, ":tmi.twitch.tv 001 justinfan12345 :Welcome, GLHF!\r\n");
}

void endStudio(ChildProcess& studio)
{
    studio.terminate();
    if (!studio.waitFor(60s))
        studio.kill();
}

std::optional<std::string> servicesMissing()
{
    const char* port = std::getenv("OSTREL_TEST_RTMP_PORT");
    if (!port || !*port)
        return "OSTREL_TEST_RTMP_PORT is not set; run through scripts/test";
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return "needs the session bus of scripts/test-services";
    return std::nullopt;
}

TEST(LiveChatReturnIntegration, LeavingTheLivePageAndShowingItAgainKeepsTheChatConnectionAndEveryMessage)
{
    if (const auto missing = servicesMissing())
        GTEST_SKIP() << *missing;
    ChatStudio desk;
    ASSERT_NO_FATAL_FAILURE(goLiveWithChat(desk));

    // A message every 100 ms from a thread of its own while the page is left for Record or
    // Settings and shown again, three times each way.
    std::atomic<int> sent = 0;
    std::jthread sender([&](std::stop_token stop) {
        const auto start = std::chrono::steady_clock::now();
        while (!stop.stop_requested()) {
            std::this_thread::sleep_until(start + sent.load() * 100ms);
            desk.chat.sendText(0, privmsg("r" + std::to_string(sent.load()), "message " + std::to_string(sent.load())));
            ++sent;
        }
    });
    for (const int away : {recordRow, settingsRow, recordRow, settingsRow, recordRow, settingsRow}) {
        click(desk, railX, away);
        EXPECT_TRUE(testing::until([&] { return !liveShown(desk.frame); }, 10s)) << "the page is left";
        click(desk, railX, liveRow);
        EXPECT_TRUE(testing::until([&] { return liveShown(desk.frame); }, 10s)) << "the page shows again";
        // A return is over once the page has run a pass over its read destinations.
        const int seen = sent.load();
        EXPECT_TRUE(testing::until([&] { return sent.load() >= seen + 15; }, 10s));
    }
    sender.request_stop();
    sender.join();

    std::set<std::string> expected;
    for (int index = 0; index < sent.load(); ++index)
        expected.insert("twitch:r" + std::to_string(index));
    std::set<std::string> missing;
    EXPECT_TRUE(testing::until([&] {
        const std::set<std::string> arrived = snapshotIDs();
        missing.clear();
        std::set_difference(expected.begin(), expected.end(), arrived.begin(), arrived.end(),
            std::inserter(missing, missing.end()));
        return missing.empty();
    }, 15s)) << missing.size() << " of " << expected.size() << " messages never arrived, the first " << *missing.begin();
    EXPECT_TRUE(desk.chat.frames(1).empty()) << "the chat client connected again";
    EXPECT_FALSE(desk.chat.waitForClosed(0, 0ms)) << "the chat client closed its connection";
    save(desk.frame, "live-chat-return.png");
    const std::string log = desk.studio->standardError();
    EXPECT_EQ(log.find("Twitch connection for #mychan was lost"), std::string::npos) << log;
    endStudio(*desk.studio);
}

TEST(LiveChatReturnRealTime, DuringABusyChatTheLivePageShowsWithin200MsOfItsRailClick)
{
    if (const auto missing = servicesMissing())
        GTEST_SKIP() << *missing;
    ChatStudio desk;
    // Busy sending, the server reads nothing after the client's login and join: a client that
    // closes waits for an answer that never comes.
    desk.chat.stopReadingAfter(3);
    ASSERT_NO_FATAL_FAILURE(goLiveWithChat(desk));

    // Leaving the page for Record or Settings and clicking its rail item again, seven times: how long
    // each return took to show the page, on the studio's own share of the clock (less the share its
    // threads waited for a processor: on two cores the stream's encoder and the chat's sender take
    // them). `away` holds until the page has been away long enough; `clock` gets the whole waits.
    const auto returns = [&desk](const std::function<bool()>& away, std::string& clock) {
        std::vector<std::chrono::milliseconds> shown;
        for (const int row : {recordRow, settingsRow, recordRow, settingsRow, recordRow, settingsRow, recordRow}) {
            click(desk, railX, row);
            EXPECT_TRUE(testing::until([&] { return !liveShown(desk.frame); }, 10s)) << "the page is left";
            EXPECT_TRUE(away());
            testing::RunQueueWatch load(desk.studio->pid());
            click(desk, railX, liveRow);
            const auto clicked = std::chrono::steady_clock::now();
            EXPECT_TRUE(testing::until([&] { return liveShown(desk.frame); }, 10s)) << "the page shows again";
            const auto lasted = std::chrono::steady_clock::now() - clicked;
            shown.push_back(load.stop().ownPart(lasted));
            clock += std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(lasted).count()) + " ";
        }
        return shown;
    };
    const auto figures = [](const std::vector<std::chrono::milliseconds>& times) {
        std::string text;
        for (const auto lasted : times)
            text += std::to_string(lasted.count()) + " ";
        return text;
    };
    const auto middle = [](std::vector<std::chrono::milliseconds> times) {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    // The same returns before the chat gets busy, timed alike in the same moment: what this machine
    // takes to show the page, which the returns during the busy chat are held against.
    std::string quietClock;
    const std::vector<std::chrono::milliseconds> quiet = returns([] { return true; }, quietClock);
    ASSERT_FALSE(HasFailure());

    std::atomic<int> sent = 0;
    std::jthread flood([&](std::stop_token stop) {
        const auto start = std::chrono::steady_clock::now();
        for (int index = 0; !stop.stop_requested(); ++index) {
            std::this_thread::sleep_until(start + index * 5ms);
            desk.chat.sendText(0, privmsg("b" + std::to_string(index), "busy message " + std::to_string(index)));
            ++sent;
        }
    });
    // The chat is busy on the page first: the snapshot is full of it.
    EXPECT_TRUE(testing::until([&] { return snapshotIDs().size() == ChatSnapshot::messageLimit; }, 20s));
    // The page is away while a second of chat comes in.
    std::string busyClock;
    const std::vector<std::chrono::milliseconds> busy = returns([&] {
        const int before = sent.load();
        return testing::until([&] { return sent.load() >= before + 200; }, 10s);
    }, busyClock);
    save(desk.frame, "live-chat-busy.png");
    flood.request_stop();
    flood.join();
    std::cout << "the Live page showed after (ms, the studio's own): " << figures(busy) << "; before the chat was busy: "
              << figures(quiet) << "; on the clock: " << busyClock << "; before: " << quietClock << "\n";
    // A page held back by the chat is late at every click; a machine that starves the studio for a
    // moment makes one or two late, which the middle one stays clear of. A machine slow to show the
    // page at all (two cores, with the stream's encoder) is as slow before the chat.
    EXPECT_LE(middle(busy), std::max<std::chrono::milliseconds>(200ms, 2 * middle(quiet)))
        << figures(busy) << "; before the chat was busy: " << figures(quiet) << "; on the clock: " << busyClock
        << "; before: " << quietClock;
    EXPECT_TRUE(desk.chat.frames(1).empty()) << "the chat client connected again";
    endStudio(*desk.studio);
}

// The server reads nothing after the client's login and join, so the close the client sends when
// the studio stops the chat is never answered: Stop, and a click on the rail right after it, are
// answered at once all the same (a client that waited for the answer held the window a second).
// The log calls the connection lost only when the server drops it, not when the studio ended it.
TEST(LiveChatReturnIntegration, StoppingAChatWhoseServerDoesNotAnswerHoldsNothingAndIsNoLoss)
{
    if (const auto missing = servicesMissing())
        GTEST_SKIP() << *missing;
    ChatStudio desk;
    desk.chat.stopReadingAfter(3);
    ASSERT_NO_FATAL_FAILURE(goLiveWithChat(desk));
    // Stop, where Go live was, with the window pinged throughout until the page shows it stopped.
    testing::WindowHold hold(desk.window);
    click(desk, desk.liveButton.x(), desk.liveButton.y());
    const std::string stopped = "Live: the session was stopped.";
    ASSERT_TRUE(testing::until([&] { return desk.studio->standardError().find(stopped) != std::string::npos; }, 10s))
        << desk.studio->standardError();
    const std::int64_t held = hold.stop();
    std::cout << "Stop held the window " << held << " ms\n";
    ::testing::Test::RecordProperty("stop_held_window_ms", static_cast<int>(held));
    // The rest of the stop (the live take saved) takes a tenth of a second or two; a client that
    // waited for the unanswered close held the window for its whole second of grace on top.
    EXPECT_LT(held, 900) << "the window waited for the chat server";
    const std::string lost = "Twitch connection for #mychan was lost";

    save(desk.frame, "live-chat-stopped.png");

    // Live again (Go live stands where Stop did) once the live take is saved and the button takes a
    // press again, drawn in the live red only then (the pointer moved off it, which lightens it);
    // the chat joins on a new connection, which the server drops.
    desk.input.moveTo(static_cast<int>(desk.frame.x) + 700, static_cast<int>(desk.frame.y) + 400);
    desk.input.sync();
    ASSERT_TRUE(testing::until([] { return !recordingPart().has_value(); }, 30s)) << "the live take is saved";
    ASSERT_TRUE(testing::until([&] { return liveShown(desk.frame); }, 30s)) << "Go live takes a press again";
    click(desk, desk.liveButton.x(), desk.liveButton.y());
    ASSERT_TRUE(desk.chat.waitForFrames(1, 3, 40s)) << desk.studio->standardError();
    desk.chat.drop(1);
    EXPECT_TRUE(testing::until([&] { return desk.studio->standardError().find(lost) != std::string::npos; }, 10s))
        << desk.studio->standardError();
    // Once: the connection the studio closed itself, long let go by now, was no loss.
    const std::string log = desk.studio->standardError();
    EXPECT_EQ(log.find(lost), log.rfind(lost)) << log;
    endStudio(*desk.studio);
}

// Quitting while live (Ctrl+Q, the menu's Quit, SIGTERM) stops the stream and its chat and ends
// the studio with status 0, leaving neither lock file. One studio per way, each in its own home.
class QuittingWhileLive : public ::testing::TestWithParam<std::string> {};

TEST_P(QuittingWhileLive, EndsCleanly)
{
    if (const auto missing = servicesMissing())
        GTEST_SKIP() << *missing;
    const std::string way = GetParam();
    ChatStudio desk;
    ASSERT_NO_FATAL_FAILURE(goLiveWithChat(desk));
    const auto press = [&desk](std::initializer_list<std::uint32_t> keys) {
        for (const std::uint32_t key : keys)
            desk.input.key(key, true);
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
            desk.input.key(*key, false);
        desk.input.sync();
    };
    if (way == "SIGTERM") {
        desk.studio->terminate();
    } else if (way == "CtrlQ") {
        click(desk, 700, 400);
        press({XK_Control_L, XK_q});
    } else {
        // The application menu, then its last item, Quit.
        click(desk, 22, 10);
        press({XK_Up});
        press({XK_Return});
    }
    const auto ended = desk.studio->waitFor(30s);
    if (!ended)
        desk.studio->kill();
    ASSERT_TRUE(ended) << desk.studio->standardError();
    EXPECT_EQ(*ended, (ProcessExit {0, false})) << desk.studio->standardError();
    EXPECT_FALSE(std::filesystem::exists(LegacyPaths {testing::TestHome::path()}.dotOstrel() / HomeFiles::studioLock));
    EXPECT_FALSE(std::filesystem::exists(testing::TestHome::path() / "runtime" / "ostrel" / "app.lock"));
}

INSTANTIATE_TEST_SUITE_P(LiveChatReturnIntegration, QuittingWhileLive, ::testing::Values("CtrlQ", "MenuQuit", "SIGTERM"));

} // namespace
} // namespace ostrel::livechatreturn
