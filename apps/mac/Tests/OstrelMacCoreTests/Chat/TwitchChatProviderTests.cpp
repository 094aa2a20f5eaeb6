/*
 * Runs a TwitchChatProvider over scripted sockets and checks the chat lines it sends, the events
 * it delivers and how it retries. A test queues one script per connection attempt, starts the
 * provider and then polls, because the socket work runs beside the test thread while events wait
 * on a manual main executor that the polling drains. Once the scripts run out, further connections
 * are refused, which is what brings the retry tests to their end. Back-off waits are recorded
 * instead of slept, so their exact sequence can be compared.
 */
#include "Live/Chat/TwitchChatProvider.hpp"

#include "Live/Chat/ChatClients.hpp"
#include "TwitchFixtures.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::broken;
using testing::frame;
using testing::TwitchHarness;

// Five waits lie between six attempts: the first connection and five retries.
const std::vector<double> fullBackOff{1, 2, 4, 8, 16};
const ChatProviderStatus spent = ChatProviderStatus::failed("Twitch chat stopped after five retries.");

// The closing CRLF makes this a whole line. A test that needs a message split across frames has to
// write its own.
std::string privmsg(const std::string& id, const std::string& text)
{
    return "@id=" + id + ";user-id=u1;tmi-sent-ts=1700000000000 :ann!ann@host PRIVMSG #mychan :" + text + "\r\n";
}

TEST(TwitchChatProvider, LogsInAnonymouslyUnderAFreshNickAndJoinsTheNormalisedChannel)
{
    TwitchHarness harness(" MyChan\n");
    // A script without steps accepts the connection and then blocks in receive(), so the socket
    // stays open until the test closes it.
    harness.script({});
    harness.script({});
    harness.start();
    EXPECT_EQ(harness.provider.status(), ChatProviderStatus::connecting());
    ASSERT_TRUE(harness.waitUntil([&] { return harness.madeSockets().size() == 1 && harness.madeSockets()[0]->sent().size() == 3; }));
    harness.provider.start([](const ChatEvent&) { FAIL() << "a second start must not replace the first"; });
    // Closing from outside makes the blocked receive() throw, which the provider takes as a lost
    // connection: it waits 1 second and opens the second socket.
    harness.madeSockets()[0]->close();
    ASSERT_TRUE(harness.waitUntil([&] { return harness.madeSockets().size() == 2 && harness.madeSockets()[1]->sent().size() == 3; }));

    for (const auto& socket : harness.madeSockets()) {
        const auto sent = socket->sent();
        ASSERT_EQ(sent.size(), 3u);
        ASSERT_TRUE(sent[0].starts_with("NICK justinfan") && sent[0].ends_with("\r\n")) << sent[0];
        // "NICK justinfan" is 14 characters long, so the digits start at index 14; stoi stops at
        // the CR.
        const int number = std::stoi(sent[0].substr(14));
        EXPECT_GE(number, 10000);
        EXPECT_LE(number, 999999);
        EXPECT_EQ(sent[1], "CAP REQ :twitch.tv/tags twitch.tv/commands\r\n");
        EXPECT_EQ(sent[2], "JOIN #mychan\r\n");
        // The harness signs in with this token by default, yet reading chat must stay anonymous,
        // so the token may not appear in what the socket sends.
        for (const auto& text : sent)
            EXPECT_EQ(text.find("oauthTok42"), std::string::npos);
    }
    EXPECT_EQ(harness.recordedWaits(), std::vector<double>{1});
}

TEST(TwitchChatProvider, SplitsFramesIntoLinesAnswersPingsAndDeliversMessagesOnTheMainThread)
{
    TwitchHarness harness;
    // The first frame holds three whole lines and the start of a fourth. The provider must keep
    // "tw" until the next frame brings "o" and the line end, giving "two".
    harness.script({frame(":tmi.twitch.tv 001 justinfan1 :Welcome\r\nPING :tmi.twitch.tv\r\n" + privmsg("a", "one")
                        + "@id=b;user-id=u1 :ann!ann@h PRIVMSG #mychan :tw"),
        frame("o\r\n")});
    harness.start();
    ASSERT_TRUE(harness.waitUntil([&] { return harness.events.size() == 2; }));
    EXPECT_EQ(harness.provider.status(), ChatProviderStatus::reading());
    EXPECT_EQ(std::get<ChatEvent::Message>(harness.events[0].value).message.text, "one");
    EXPECT_EQ(std::get<ChatEvent::Message>(harness.events[1].value).message.text, "two");
    // NICK, CAP REQ and JOIN are sent first, so the PONG is the fourth text, at index 3.
    ASSERT_TRUE(harness.waitUntil([&] { return harness.madeSockets()[0]->sent().size() == 4; }));
    EXPECT_EQ(harness.madeSockets()[0]->sent()[3], "PONG :tmi.twitch.tv\r\n");
}

TEST(TwitchChatProvider, ReadsAFrameOfHalfAMillionLinesAtOnce)
{
    // 1 MB of empty lines, then a message: read line by line from the front of the buffer it took
    // seconds, in which no chat arrived.
    std::string lines;
    for (int line = 0; line < 500'000; ++line)
        lines += "\r\n";
    TwitchHarness harness;
    harness.script({frame(lines + privmsg("a", "after the flood"))});
    harness.start();
    // The two-second limit is what this test measures, so it bypasses the harness's own wait,
    // which would allow five.
    ASSERT_TRUE(ostrel::testing::until([&] { return harness.events.size() == 1; }, std::chrono::seconds(2), &harness.main));
    EXPECT_EQ(std::get<ChatEvent::Message>(harness.events[0].value).message.text, "after the flood");
}

TEST(TwitchChatProvider, RefusesAChannelThatIsNotALoginName)
{
    for (const char* channel : {"#mychan", "", "my chan", "chän"}) {
        SCOPED_TRACE(channel);
        TwitchHarness harness(channel);
        harness.start();
        // Read straight after start() without waiting: the name is checked before any socket is
        // made.
        EXPECT_EQ(harness.provider.status(), ChatProviderStatus::failed("Enter a Twitch channel name to read chat."));
        EXPECT_TRUE(harness.provider.canRestartAfterFailure());
        EXPECT_TRUE(harness.madeSockets().empty());
    }
}

TEST(TwitchChatProvider, BacksOffOneToSixteenSecondsThenStopsAndCanStartAgain)
{
    TwitchHarness harness;
    harness.start();
    ASSERT_TRUE(harness.waitForStatus(spent));
    EXPECT_EQ(harness.recordedWaits(), fullBackOff);
    EXPECT_EQ(harness.madeSockets().size(), 6u);
    for (const auto& socket : harness.madeSockets())
        EXPECT_TRUE(socket->closed());

    harness.start();
    // The socket count is awaited before the status, because an equal failure status was already
    // reached by the first run. A restart gets a full new budget: 6 + 6 = 12.
    ASSERT_TRUE(harness.waitUntil([&] { return harness.madeSockets().size() == 12; }));
    EXPECT_TRUE(harness.waitForStatus(spent));
}

TEST(TwitchChatProvider, ReconnectsAndRenewsTheBudgetAfterAChannelMessageOrAMinuteOfReading)
{
    struct Case {
        const char* label;
        std::deque<testing::ScriptedSocket::Step> fourthConnection;
    };
    // The cases are built before any harness exists, so the step below captures this pointer by
    // reference and sees the harness of the current round.
    TwitchHarness* current = nullptr;
    const std::vector<Case> cases{
        {"RECONNECT without reading", {frame(":tmi.twitch.tv RECONNECT\r\n")}},
        {"a message of the channel", {frame(privmsg("m", "hi")), broken()}},
        {"a minute of reading",
            {frame(":tmi.twitch.tv 001 justinfan1 :Welcome\r\n"), [&current]() -> std::string {
                 // The clock moves inside the receive step, after the welcome was read at second
                 // 0, so the connection breaks with 60 seconds of reading behind it.
                 current->seconds = 60;
                 throw WebSocketTransportError(WebSocketTransportError::Kind::failed, "broken");
             }}},
        {"a message of another channel", {frame("@id=x :a!a@h PRIVMSG #other :hi\r\n"), broken()}},
    };
    // Three broken connections use the waits 1, 2 and 4. If the fourth renews the budget, the next
    // waits are 1 and 2; if not, they go on with 8 and 16.
    const std::vector<std::vector<double>> expected{{1, 2, 4, 8, 16}, {1, 2, 4, 1, 2}, {1, 2, 4, 1, 2}, {1, 2, 4, 8, 16}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        TwitchHarness harness;
        current = &harness;
        harness.script({broken()});
        harness.script({broken()});
        harness.script({broken()});
        harness.script(cases[i].fourthConnection);
        harness.script({broken()});
        harness.start();
        // A renewed budget lets the provider go on past five waits before stop() is called, so
        // only the first five are compared.
        ASSERT_TRUE(harness.waitUntil([&] { return harness.recordedWaits().size() >= 5; }));
        const auto waits = harness.recordedWaits();
        EXPECT_EQ(std::vector<double>(waits.begin(), waits.begin() + 5), expected[i]);
        harness.provider.stop();
    }
}

TEST(TwitchChatProvider, AnOverfullLineBufferFailsTheConnection)
{
    TwitchHarness harness;
    // The line reaches the limit in one frame and passes it with "y", without a line end. The last
    // frame would complete it if the connection were still being read.
    harness.script({frame(std::string(TwitchChatProvider::lineBufferLimit, 'x')), frame("y"), frame("\r\n")});
    harness.start();
    ASSERT_TRUE(harness.waitUntil([&] { return !harness.recordedWaits().empty(); }));
    EXPECT_EQ(harness.recordedWaits().front(), 1);
    EXPECT_TRUE(harness.madeSockets()[0]->closed());
}

TEST(TwitchChatProvider, AnUnavailableChannelStopsWithoutRetrying)
{
    TwitchHarness harness;
    harness.script({frame("@msg-id=msg_channel_suspended :tmi.twitch.tv NOTICE #mychan :suspended\r\n")});
    harness.start();
    ASSERT_TRUE(harness.waitForStatus(ChatProviderStatus::failed("This Twitch channel is not available.")));
    // Awaited separately, since the failed status may be visible before the socket is closed.
    ASSERT_TRUE(harness.waitUntil([&] { return harness.madeSockets()[0]->closed(); }));
    EXPECT_TRUE(harness.recordedWaits().empty());
    EXPECT_EQ(harness.madeSockets().size(), 1u);
    harness.start();
    EXPECT_TRUE(harness.waitUntil([&] { return harness.madeSockets().size() >= 2; }));
}

TEST(TwitchChatProvider, StopEndsAWaitAndDropsEventsNotYetDelivered)
{
    TwitchHarness harness;
    // Makes the back-off block until a stop is requested, so stop() below arrives in the middle of
    // a wait.
    harness.holdWaits = true;
    harness.script({frame(privmsg("a", "late")), broken()});
    harness.start();
    // Not draining leaves the message queued on the main executor; it is the one pending task.
    // Running it after stop() must deliver nothing.
    ASSERT_TRUE(harness.waitUntil([&] { return harness.recordedWaits().size() == 1 && harness.main.pending() == 1; }, /*drainMain=*/false));
    harness.provider.stop();
    EXPECT_EQ(harness.provider.status(), ChatProviderStatus::idle());
    harness.main.drain();
    EXPECT_TRUE(harness.events.empty());
    EXPECT_EQ(harness.madeSockets().size(), 1u);
}

TEST(TwitchChatProvider, StopClosesTheOpenSocket)
{
    TwitchHarness harness;
    harness.script({frame(":tmi.twitch.tv 001 justinfan1 :Welcome\r\n")});
    harness.start();
    ASSERT_TRUE(harness.waitForStatus(ChatProviderStatus::reading()));
    harness.provider.stop();
    // Checked without polling: the socket is closed by the time stop() returns, although receive()
    // was blocked on it.
    EXPECT_TRUE(harness.madeSockets()[0]->closed());
    EXPECT_EQ(harness.provider.status(), ChatProviderStatus::idle());
    EXPECT_FALSE(harness.provider.canRestartAfterFailure());
}

TEST(TwitchChatProvider, IsTheSessionsStandardTwitchClient)
{
    FakeMainExecutor main;
    TwitchChatSetup setup{"d1", " MyChan ", true, "tok", "cid", testing::signedIn().scopes, std::make_shared<testing::ScriptedHTTP>()};
    const auto signedIn = ChatPlatformClients::standard(main).twitch(setup);
    const auto* twitch = dynamic_cast<const TwitchChatProvider*>(signedIn.get());
    ASSERT_NE(twitch, nullptr);
    // The last two ids are still empty because creating the client looks nothing up.
    EXPECT_EQ(twitch->credentials(), (TwitchModerationCredentials{"tok", "cid", "", "", testing::signedIn().scopes}));
    EXPECT_EQ(twitch->moderationReason(), "");
    EXPECT_EQ(twitch->status(), ChatProviderStatus::idle());

    // The token and client id stay in the setup, but this flag alone makes the client count as
    // signed out.
    setup.hasCredentials = false;
    EXPECT_EQ(ChatPlatformClients::standard(main).twitch(setup)->moderationReason(), "Sign in with Twitch to moderate");
}

} // namespace
} // namespace ostrel
