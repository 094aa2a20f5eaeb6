// The YouTube chat client over the real libcurl transport, against a loopback server standing in
// for the Data API.
#include "Live/Chat/YouTubeChatProvider.hpp"

#include "Live/Chat/ChatInbox.hpp"
#include "Live/Chat/CurlChatHTTP.hpp"

#include "LoopbackHTTPServer.hpp"
#include "Wait.hpp"
#include "YouTubeFixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::LoopbackHTTPAnswer;
using testing::LoopbackHTTPRequest;
using testing::LoopbackHTTPServer;
using testing::splitURL;
using testing::YouTubeHarness;

const std::string token = "ya29.loopback-token";
// The slash and the plus have to be percent-encoded in a query, so the server sees this key whole
// only if the client escapes it.
const std::string apiKey = "AIza/loopback+key";

LoopbackHTTPAnswer jsonAnswer(int status, const json& body)
{
    return {status, {{"Content-Type", "application/json"}}, body.dump(), {}, false};
}

json textItem(const std::string& id, const std::string& text)
{
    return {{"id", id}, {"snippet", {{"type", "textMessageEvent"}, {"publishedAt", "2026-01-02T03:04:05Z"}, {"displayMessage", text}}},
        {"authorDetails", {{"displayName", "Ann"}, {"channelId", "UC1"}}}};
}

// Answers the video lookup, which comes before the first poll. The extra braces around the details
// make "items" an array of one object.
void serveChat(LoopbackHTTPServer& server, const std::string& chatID)
{
    server.answer("/youtube/v3/videos", jsonAnswer(200, {{"items", {{{"liveStreamingDetails", {{"activeLiveChatId", chatID}}}}}}}));
}

// The number of passes is how many of the client's pauses return at once; the next one holds the
// run. The server's address replaces the API's host, so requests keep their real paths.
YouTubeHarness harnessOn(LoopbackHTTPServer& server, testing::YouTubeSecrets secrets, int passes)
{
    return YouTubeHarness("https://www.youtube.com/watch?v=vid1", std::move(secrets), passes, {"youtube.force-ssl"},
        std::make_shared<CurlChatHTTP>(), server.url(""));
}

// Compares the path without its query, which only the target holds, and keeps the order in which
// the server lists the requests.
std::vector<LoopbackHTTPRequest> requestsTo(const LoopbackHTTPServer& server, const std::string& path)
{
    std::vector<LoopbackHTTPRequest> found;
    for (const auto& request : server.requests())
        if (request.path == path)
            found.push_back(request);
    return found;
}

TEST(YouTubeChatLoopback, ReadsPagesAtTheServersPaceUntilTheChatEnds)
{
    LoopbackHTTPServer server;
    serveChat(server, "chat-9");
    const std::string messages = "/youtube/v3/liveChat/messages";
    // Answers for one path are used in the order they are added: two pages, then the refusal that
    // ends the chat.
    server.answer(messages, jsonAnswer(200, {{"items", {textItem("m1", "hello"), textItem("m2", "key " + apiKey)}},
                                                {"nextPageToken", "page 2"}, {"pollingIntervalMillis", 3000}}));
    server.answer(messages, jsonAnswer(200, {{"items", {{{"id", "d"}, {"snippet", {{"type", "messageDeletedEvent"},
                                                           {"messageDeletedDetails", {{"deletedMessageId", "m1"}}}}}}}},
                                                {"pollingIntervalMillis", 2500}}));
    server.answer(messages, jsonAnswer(403, {{"error", {{"message", "The live chat is no longer live."}, {"errors", {{{"reason", "liveChatEnded"}}}}}}}));
    YouTubeHarness harness = harnessOn(server, {"", apiKey}, 10);

    harness.start();
    // The run goes on by itself after the start, so the test polls for the final status for up to
    // five seconds.
    EXPECT_TRUE(testing::until([&] { return harness.provider->status() == ChatProviderStatus::unavailable("YouTube live chat ended."); }, std::chrono::seconds(5)));

    // The intervals of 3000 and 2500 milliseconds become pauses of 3 and 2.5 seconds. The ended
    // chat adds no pause, because it is not retried.
    EXPECT_EQ(harness.sleep->waits(), (std::vector<double>{3, 2.5}));
    const auto polls = requestsTo(server, messages);
    ASSERT_EQ(polls.size(), 3U);
    std::vector<std::string> tokens;
    for (const auto& poll : polls) {
        const auto query = splitURL(poll.target, messages).query;
        EXPECT_EQ(query.at("key"), apiKey);
        EXPECT_EQ(query.at("liveChatId"), "chat-9");
        // Without a token the key travels in the query and no authorization header is sent.
        EXPECT_EQ(poll.header("Authorization"), std::nullopt);
        tokens.push_back(query.contains("pageToken") ? query.at("pageToken") : "-");
    }
    // The second page names no next page, so the third poll carries no token instead of repeating
    // "page 2".
    EXPECT_EQ(tokens, (std::vector<std::string>{"-", "page 2", "-"}));
    EXPECT_EQ(splitURL(requestsTo(server, "/youtube/v3/videos").at(0).target, "/youtube/v3/videos").query.at("id"), "vid1");

    // Passing the events through an inbox shows their joint effect: the deletion marks m1 but
    // leaves it in the list, so two messages remain.
    ChatInbox inbox;
    for (const auto& event : harness.drainEvents())
        inbox.apply(event);
    ASSERT_EQ(inbox.messages().size(), 2U);
    EXPECT_TRUE(inbox.messages()[0].isDeleted);
    EXPECT_EQ(inbox.messages()[1].text, "key [redacted]");
}

TEST(YouTubeChatLoopback, RefusesAccessAndRedirectsWithoutFollowingThem)
{
    struct Case {
        const char* label;
        LoopbackHTTPAnswer answer;
        std::string reason;
    };
    // The redirect has a valid empty page as its body, and its target answers with another.
    // Reading either one would leave the client reading chat instead of asking for credentials.
    const std::vector<Case> cases = {
        {"unauthorized", jsonAnswer(401, {{"error", {{"message", "Invalid Credentials for " + token}}}}), "Invalid Credentials for [redacted]"},
        {"redirect", {302, {{"Location", "/elsewhere"}}, R"({"items":[]})", {}, false},
            "YouTube refused access to this live chat. Check the API key or sign in again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LoopbackHTTPServer server;
        serveChat(server, "chat-9");
        server.answer("/youtube/v3/liveChat/messages", c.answer);
        server.answer("/elsewhere", jsonAnswer(200, {{"items", json::array()}}));
        YouTubeHarness harness = harnessOn(server, {token, apiKey}, 10);

        harness.start();
        EXPECT_TRUE(testing::until([&] { return harness.provider->status() == ChatProviderStatus::needsCredentials(c.reason); }, std::chrono::seconds(5)));
        EXPECT_FALSE(harness.provider->canRestartAfterFailure());
        EXPECT_TRUE(requestsTo(server, "/elsewhere").empty());
        // One video lookup and one poll: a refusal is not retried.
        EXPECT_EQ(server.requests().size(), 2U);
    }
}

TEST(YouTubeChatLoopback, ModerationAndRepliesReachTheServerAsItsRequests)
{
    LoopbackHTTPServer server;
    serveChat(server, "chat-9");
    // The poll and the delete share this path, and answers are queued by path and not by method.
    // The poll must take the page first, which leaves the 204 for the delete.
    server.answer("/youtube/v3/liveChat/messages", jsonAnswer(200, {{"items", json::array()}}));
    server.answer("/youtube/v3/liveChat/messages", {204, {}, "", {}, false});
    // The timeout and the first ban use up the two good answers, so the 403 added after them meets
    // the last ban of the test.
    for (int i = 0; i < 2; ++i)
        server.answer("/youtube/v3/liveChat/bans", jsonAnswer(200, {{"kind", "youtube#liveChatBan"}}));
    server.answer("/youtube/v3/liveChat/bans", jsonAnswer(403, {{"error", {{"message", "Token " + token + " may not ban"}}}}));
    // With no passes the run stays in its pause after the first poll, so no further poll can slip
    // in between the requests counted below.
    YouTubeHarness harness = harnessOn(server, {token, apiKey}, 0);
    harness.connect();
    // Moderation is refused until the chat is known, so the test stops here if the lookup failed.
    ASSERT_EQ(harness.provider->liveChatID(), "chat-9");

    EXPECT_EQ(harness.provider->moderate(ModerationAction::remove("youtube:m 1")), ModerationResult::ok());
    EXPECT_EQ(harness.provider->moderate(ModerationAction::timeout("UC2", 300)), ModerationResult::ok());
    EXPECT_EQ(harness.provider->moderate(ModerationAction::ban("UC3")), ModerationResult::ok());
    EXPECT_EQ(harness.provider->send("Thanks for watching!"), ModerationResult::ok());

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 6U);
    struct Expected {
        std::string method;
        std::string target;
        json body;
    };
    // The delete drops the platform prefix and escapes the space, turning "youtube:m 1" into
    // m%201. A null body stands for a request that has none.
    const std::vector<Expected> expected = {
        {"DELETE", "/youtube/v3/liveChat/messages?id=m%201", nullptr},
        {"POST", "/youtube/v3/liveChat/bans?part=snippet",
            {{"snippet", {{"liveChatId", "chat-9"}, {"type", "temporary"}, {"bannedUserDetails", {{"channelId", "UC2"}}}, {"banDurationSeconds", 300}}}}},
        {"POST", "/youtube/v3/liveChat/bans?part=snippet",
            {{"snippet", {{"liveChatId", "chat-9"}, {"type", "permanent"}, {"bannedUserDetails", {{"channelId", "UC3"}}}}}}},
        {"POST", "/youtube/v3/liveChat/messages?part=snippet",
            {{"snippet", {{"liveChatId", "chat-9"}, {"type", "textMessageEvent"}, {"textMessageDetails", {{"messageText", "Thanks for watching!"}}}}}}},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The first two requests are the video lookup and the poll, so the four actions start at
        // index 2.
        const LoopbackHTTPRequest& request = requests[i + 2];
        SCOPED_TRACE(request.target);
        EXPECT_EQ(request.method, expected[i].method);
        EXPECT_EQ(request.target, expected[i].target);
        EXPECT_EQ(request.header("Authorization"), "Bearer " + token);
        EXPECT_EQ(request.header("Content-Type"), expected[i].method == "POST" ? std::optional<std::string>("application/json") : std::nullopt);
        EXPECT_EQ(request.body.empty() ? json(nullptr) : json::parse(request.body), expected[i].body);
    }

    // The server's message is shown as the reason, but the token it repeats is redacted first.
    EXPECT_EQ(harness.provider->moderate(ModerationAction::ban("UC3")), ModerationResult::refused("Token [redacted] may not ban"));
}

} // namespace
} // namespace ostrel
