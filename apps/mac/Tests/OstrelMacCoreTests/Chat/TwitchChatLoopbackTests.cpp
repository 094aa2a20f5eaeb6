// The Twitch client end to end on loopback: a local WebSocket server speaks Twitch IRC lines to
// the standard socket and the events land in the session's inbox; a local HTTP server stands in
// for Helix behind the standard HTTP transport.
#include "Live/Chat/ChatInbox.hpp"
#include "Live/Chat/TwitchChatProvider.hpp"
#include "Live/Chat/TwitchHelix.hpp"
#include "Live/Chat/CurlChatHTTP.hpp"
#include "Live/Chat/BeastChatSocket.hpp"

#include "LoopbackHTTPServer.hpp"
#include "LoopbackWebSocketServer.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/Log.hpp"
#include "TestHome.hpp"
#include "TwitchFixtures.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace ostrel {
namespace {

using fakes::LoopbackWebSocketServer;

// Builds one tagged chat line, with its line ending, so that several can be joined into a single
// frame. The time is in seconds after the base stamp: 2 becomes 1700000002000.
std::string privmsg(const std::string& id, const std::string& user, double sentSeconds, const std::string& text)
{
    return "@display-name=" + user + ";id=" + id + ";room-id=b42;tmi-sent-ts=" + std::to_string(1'700'000'000'000 + static_cast<long long>(sentSeconds * 1000))
        + ";user-id=" + user + " :" + user + "!" + user + "@host PRIVMSG #mychan :" + text + "\r\n";
}

// Gives null when no message has the id. Ids in the inbox carry the "twitch:" prefix. The tests
// look a message up afresh for each check instead of holding the pointer while events arrive.
const ChatMessage* find(const ChatInbox& inbox, const std::string& id)
{
    for (const auto& message : inbox.messages())
        if (message.id == id)
            return &message;
    return nullptr;
}

TEST(TwitchChatLoopback, ReadsMergesModeratesAndReconnectsOverARealSocket)
{
    LoopbackWebSocketServer server;
    FakeMainExecutor main;
    // Guards the list of pauses, which the provider's sleep callback fills and the test reads.
    std::mutex mutex;
    std::vector<double> waits;
    TwitchChatProvider provider(
        "d1", "MyChan", testing::signedIn(), std::make_shared<testing::ScriptedHTTP>(), main,
        [&] { return std::make_shared<BeastChatSocket>(server.url()); },
        [&](double seconds, std::stop_token) {
            // Notes the length and reports the pause as completed at once, so reconnecting costs
            // the test no real time.
            const std::lock_guard lock(mutex);
            waits.push_back(seconds);
            return true;
        },
        [] { return testing::at(100); });
    ChatInbox inbox;
    // Gives a condition up to five seconds, and passes the fake main executor along so that work
    // queued on it can run meanwhile.
    const auto waitFor = [&](const std::function<bool()>& done) {
        return testing::until(done, std::chrono::seconds(5), &main);
    };
    provider.start([&](const ChatEvent& event) { inbox.apply(event); });

    ASSERT_TRUE(server.waitForFrames(0, 3));
    EXPECT_EQ(server.frames(0)[1], "CAP REQ :twitch.tv/tags twitch.tv/commands\r\n");
    // The channel was given as "MyChan"; it is joined in lower case.
    EXPECT_EQ(server.frames(0)[2], "JOIN #mychan\r\n");
    // Two IRC lines share one frame, and both must take effect: the welcome changes the status and
    // the ping is answered.
    server.sendText(0, ":tmi.twitch.tv 001 justinfan12345 :Welcome, GLHF!\r\nPING :tmi.twitch.tv\r\n");
    ASSERT_TRUE(server.waitForFrames(0, 4));
    EXPECT_EQ(server.frames(0)[3], "PONG :tmi.twitch.tv\r\n");
    EXPECT_TRUE(waitFor([&] { return provider.status() == ChatProviderStatus::reading(); }));

    // The deletion and the clear overtake the messages they are about.
    server.sendText(0, "@target-msg-id=m2;tmi-sent-ts=1700000003000 :tmi.twitch.tv CLEARMSG #mychan :oops\r\n"
                       "@room-id=b42;target-user-id=troll;tmi-sent-ts=1700000010000 :tmi.twitch.tv CLEARCHAT #mychan :troll\r\n");
    server.sendText(0, privmsg("m1", "ann", 1, "my oauthTok42 leaked") + privmsg("m2", "bob", 2, "oops"));
    // "m3" was sent at 5, before the clear at 10, so it must arrive already deleted. The repeated
    // "m1" must not add a fourth message.
    server.sendText(0, privmsg("m3", "troll", 5, "spam") + privmsg("m1", "ann", 1, "my oauthTok42 leaked"));
    ASSERT_TRUE(waitFor([&] { return inbox.messages().size() == 3 && find(inbox, "twitch:m3"); }));
    EXPECT_EQ(find(inbox, "twitch:m1")->text, "my [redacted] leaked");
    EXPECT_FALSE(find(inbox, "twitch:m1")->isDeleted);
    EXPECT_TRUE(find(inbox, "twitch:m2")->isDeleted);
    EXPECT_TRUE(find(inbox, "twitch:m3")->isDeleted);
    EXPECT_EQ(provider.credentials()->broadcasterID, "b42");

    server.sendText(0, ":tmi.twitch.tv RECONNECT\r\n");
    // The reconnect opens a second connection, numbered 1, which goes through the same three
    // opening frames.
    ASSERT_TRUE(server.waitForFrames(1, 3));
    EXPECT_TRUE(server.waitForClosed(0));
    EXPECT_EQ(server.frames(1)[2], "JOIN #mychan\r\n");
    server.sendText(1, privmsg("m4", "cat", 20, "back again"));
    ASSERT_TRUE(waitFor([&] { return find(inbox, "twitch:m4") != nullptr; }));
    {
        const std::lock_guard lock(mutex);
        // Exactly one pause, of one second, came before the new connection.
        EXPECT_EQ(waits, std::vector<double>{1});
    }

    provider.stop();
    EXPECT_EQ(provider.status(), ChatProviderStatus::idle());
    ASSERT_TRUE(server.waitForClosed(1));
    // 1001 is the WebSocket close code for an endpoint that is going away.
    EXPECT_EQ(server.closeCode(1), 1001);
}

// A server too busy to read leaves the client's close unanswered for the socket's close grace: the
// studio ending the client (a page left, a destination turned off) never waits for that, and says
// nothing was lost; a connection the server drops is still said to be lost.
TEST(TwitchChatLoopback, EndingTheClientNeverWaitsForAServerThatStopsReadingAndOnlyADropIsLost)
{
    const std::filesystem::path log = testing::TestHome::path() / "chat.log";
    ASSERT_TRUE(Log::openFile(log));
    LoopbackWebSocketServer server;
    // Three frames are the client's whole opening, so the connection comes up normally but a later
    // close is never read.
    server.stopReadingAfter(3);
    FakeMainExecutor main;
    // Opens a client and waits until it is reading. The index must be the running number of the
    // connection, since the server counts them in order of arrival. The pause callback returns
    // false, so a lost connection is not retried and the numbering stays predictable.
    const auto connect = [&](int index) {
        auto provider = std::make_unique<TwitchChatProvider>("d1", "mychan", std::nullopt,
            std::make_shared<testing::ScriptedHTTP>(), main, [&] { return std::make_shared<BeastChatSocket>(server.url()); },
            [](double, std::stop_token) { return false; });
        provider->start([](const ChatEvent&) {});
        EXPECT_TRUE(server.waitForFrames(index, 3));
        server.sendText(index, ":tmi.twitch.tv 001 justinfan12345 :Welcome, GLHF!\r\n");
        EXPECT_TRUE(testing::until([&] { return provider->status() == ChatProviderStatus::reading(); },
            std::chrono::seconds(5), &main));
        return provider;
    };
    // Counts over the whole log, so the later expectation of exactly one relies on the first two
    // clients having logged none.
    const auto lostLines = [&] {
        const std::string text = testing::readText(log);
        std::size_t count = 0;
        for (auto at = text.find("was lost"); at != std::string::npos; at = text.find("was lost", at + 1))
            ++count;
        return count;
    };

    // Ends a client by destruction alone and then by stopping it first, because both ways must
    // return quickly.
    for (const bool stoppedFirst : {false, true}) {
        SCOPED_TRACE(stoppedFirst ? "stopped, then ended" : "ended");
        auto provider = connect(stoppedFirst ? 1 : 0);
        const auto began = std::chrono::steady_clock::now();
        if (stoppedFirst)
            provider->stop();
        provider.reset();
        // Waiting out the grace takes a whole second.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(300));
    }
    // The readers outlive their clients here. Counting before they finish could miss a line that
    // they log late.
    ASSERT_TRUE(BackgroundTasks::waitForDetached(std::chrono::seconds(10))) << "the readers end after the grace";
    EXPECT_EQ(lostLines(), 0u) << testing::readText(log);

    auto dropped = connect(2);
    server.drop(2);
    EXPECT_TRUE(testing::until([&] { return lostLines() == 1; }, std::chrono::seconds(5))) << testing::readText(log);
    dropped.reset();
    Log::closeFile();
}

// The standard transport, with the Helix origin moved to the loopback server.
class LoopbackHelix final : public HTTPTransport {
public:
    // Keeps only a reference, so the server must outlive this transport.
    explicit LoopbackHelix(const testing::LoopbackHTTPServer& server) : m_server(server) {}
    HTTPExchange send(const HTTPRequest& request) override
    {
        HTTPRequest moved = request;
        // Cuts the real origin off and puts the rest, such as "/helix/users?login=mychan", behind
        // the loopback address. This relies on each URL starting with that origin.
        moved.url = m_server.url(std::string_view(request.url).substr(TwitchHelix::origin.size()));
        return m_http.send(moved);
    }

private:
    const testing::LoopbackHTTPServer& m_server;
    CurlChatHTTP m_http;
};

TEST(TwitchChatLoopback, ModerationAndRepliesReachHelixAndItsRefusalsAreShownRedacted)
{
    using testing::LoopbackHTTPAnswer;
    testing::LoopbackHTTPServer server;
    // Answers queued for one path are used in turn. The first lookup yields the signed-in user's
    // id, mod7, and the second the channel's, b42.
    server.answer("/helix/users", {200, {}, R"({"data":[{"id":"mod7"}]})"});
    server.answer("/helix/users", {200, {}, R"({"data":[{"id":"b42"}]})"});
    server.answer("/helix/moderation/chat", {204, {}, ""});
    server.answer("/helix/moderation/bans", {401, {}, R"({"error":"Unauthorized","status":401,"message":"Invalid OAuth token oauthTok42"})"});
    // The redirect's target would report success, so following it would turn the first send into
    // ok instead of "moved".
    server.answer("/helix/chat/messages", {302, {{"Location", server.url("/elsewhere")}}, R"({"message":"moved"})"});
    server.answer("/helix/chat/messages", {200, {}, R"({"data":[{"message_id":"x","is_sent":true}]})"});
    server.answer("/elsewhere", {200, {}, R"({"data":[{"message_id":"x","is_sent":true}]})"});
    FakeMainExecutor main;
    TwitchChatProvider provider("d1", "mychan", testing::signedIn(), std::make_shared<LoopbackHelix>(server), main);

    // The inbox prefix is removed on the way out: "twitch:abc" is sent as message_id=abc.
    EXPECT_EQ(provider.moderate(ModerationAction::remove("twitch:abc")), ModerationResult::ok());
    EXPECT_EQ(provider.moderate(ModerationAction::timeout("u9", 600)), ModerationResult::refused("Invalid OAuth token [redacted]"));
    EXPECT_EQ(provider.send(" hello chat "), ModerationResult::refused("moved"));
    EXPECT_EQ(provider.send(" hello chat "), ModerationResult::ok());

    const auto requests = server.requests();
    // Two lookups and four actions. The ids are fetched once, before the first action, and reused
    // by the other three.
    ASSERT_EQ(requests.size(), 6u);
    const std::vector<std::pair<std::string, std::string>> lines{
        {"GET", "/helix/users"},
        {"GET", "/helix/users?login=mychan"},
        {"DELETE", "/helix/moderation/chat?broadcaster_id=b42&moderator_id=mod7&message_id=abc"},
        {"POST", "/helix/moderation/bans?broadcaster_id=b42&moderator_id=mod7"},
        {"POST", "/helix/chat/messages"},
        {"POST", "/helix/chat/messages"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].second);
        EXPECT_EQ(requests[i].method, lines[i].first);
        EXPECT_EQ(requests[i].target, lines[i].second);
        EXPECT_EQ(requests[i].header("Authorization"), "Bearer oauthTok42");
        EXPECT_EQ(requests[i].header("Client-Id"), "CLIENT");
        // The two lookups and the DELETE carry no body, so only the POST requests name a content
        // type.
        EXPECT_EQ(requests[i].header("Content-Type").has_value(), lines[i].first == "POST");
    }
    EXPECT_EQ(nlohmann::json::parse(requests[3].body), nlohmann::json::parse(R"({"data":{"user_id":"u9","duration":600}})"));
    // The spaces around the text are kept as typed.
    EXPECT_EQ(nlohmann::json::parse(requests[5].body),
        nlohmann::json::parse(R"({"broadcaster_id":"b42","sender_id":"mod7","message":" hello chat "})"));
}

} // namespace
} // namespace ostrel
