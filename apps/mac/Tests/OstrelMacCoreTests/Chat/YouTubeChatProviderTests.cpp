/*
 * Drives the YouTube chat client over a scripted HTTP fake and a fake sleep, so that requests,
 * pauses and status can be checked without a network or real waiting. A run resolves its target to
 * a live chat, then polls that chat for pages, pausing between polls and after failures that may
 * pass. Scripted answers are used in order, so each script has to list the lookup answers before
 * the pages. Events are queued until a test drains them. Moderation and replies go out on the same
 * fake but need a known chat, so those tests connect first.
 */
#include "Live/Chat/YouTubeChatProvider.hpp"

#include "Live/Chat/ChatClients.hpp"
#include "Live/Chat/ChatInbox.hpp"
#include "Wait.hpp"
#include "YouTubeFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::FakeYouTubeHTTP;
using testing::splitURL;
using testing::YouTubeHarness;
using ReadError = YouTubeChatProvider::ReadError;

constexpr const char* apiBase = "https://www.googleapis.com/youtube/v3/";
// The first field is the token and the second the API key. The key's slash and plus show whether
// it is escaped in URLs, as %2F and %2B, and still found by the redactor in its plain form.
const testing::YouTubeSecrets keyOnly{"", "AIza-key/+1"};
const testing::YouTubeSecrets tokenOnly{"ya29.token", ""};
const testing::YouTubeSecrets both{"ya29.token", "AIza-key/+1"};

// The extra braces make "items" an array of one object, the shape in which the client looks for
// the chat id.
std::string videoAnswer(const std::string& chatID)
{
    return json{{"items", {{{"liveStreamingDetails", {{"activeLiveChatId", chatID}}}}}}}.dump();
}

// The reason decides how a 403 is classified, while the message is the text that a refusal shows.
std::string errorBody(const std::string& reason, const std::string& message)
{
    return json{{"error", {{"message", message}, {"errors", {{{"reason", reason}}}}}}}.dump();
}

// The author string also serves as the channel id, so a ban on "u2" hits the messages built with
// that author.
json textItem(const std::string& id, const std::string& author, const std::string& text)
{
    return {{"id", id}, {"snippet", {{"type", "textMessageEvent"}, {"publishedAt", "2026-01-02T03:04:05Z"}, {"displayMessage", text}}},
        {"authorDetails", {{"displayName", "Viewer " + author}, {"channelId", author}}}};
}

// The extra fields carry the page token, the polling interval or the offline time. Items are set
// last and would replace any "items" among them.
std::string page(const json& items, const json& extra = json::object())
{
    json answer = extra;
    answer["items"] = items;
    return answer.dump();
}

// What the client showed, as one line, for the pause's observer.
std::string shown(const YouTubeChatProvider& provider)
{
    const auto status = provider.status();
    return std::string(status.label()) + ":" + status.reason + (provider.canRestartAfterFailure() ? ":restartable" : "");
}

// The error a call fails with, as "kind:text"; "ok" when it does not fail.
template<typename Call>
std::string failureOf(Call call)
{
    try {
        call();
        return "ok";
    } catch (const ReadError& error) {
        // Indexed by the numeric value of the error kind, so the names must stay in the order of
        // that enumeration.
        static const char* names[] = {"rejected", "ended", "quota", "badServerResponse", "cannotParseResponse"};
        // Only a rejection adds its text, since that is the part the tests compare. An exception
        // of some other type is not caught here and fails the test.
        return std::string(names[static_cast<int>(error.kind())]) + (error.kind() == ReadError::Kind::rejected ? std::string(":") + error.what() : "");
    } catch (const HTTPTransportError&) {
        return "transport";
    }
}

TEST(YouTubeChatProvider, RequestsCarryTheKeyOnlyWithoutATokenAndSortTheirQuery)
{
    {
        YouTubeHarness harness("abc", keyOnly, 0);
        // The parameters are given out of order, and the key is added by the client. The expected
        // URL has them all sorted by name, with the key between eventType and maxResults.
        const HTTPRequest request = harness.provider->request("search",
            {{"type", "video"}, {"part", "id"}, {"maxResults", "1"}, {"eventType", "live"}, {"channelId", "UC1"}}, "GET");
        EXPECT_EQ(request.url, std::string(apiBase)
                + "search?channelId=UC1&eventType=live&key=AIza-key%2F%2B1&maxResults=1&part=id&type=video");
        EXPECT_TRUE(request.headers.empty());
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.timeout, std::chrono::seconds(60));
    }
    // With both secrets present the token wins: it goes into the header, and the key stays out of
    // the URL.
    YouTubeHarness harness("abc", both, 0);
    const HTTPRequest request = harness.provider->request("videos", {{"id", "v 1"}}, "DELETE");
    EXPECT_EQ(request.url, std::string(apiBase) + "videos?id=v%201");
    EXPECT_EQ(request.method, "DELETE");
    using Header = std::pair<std::string, std::string>;
    EXPECT_THAT(request.headers, ::testing::ElementsAre(Header{"Authorization", "Bearer ya29.token"}));
}

TEST(YouTubeChatProvider, ClassifiesDataAPIAnswers)
{
    struct Case {
        const char* label;
        FakeYouTubeHTTP::Answer answer;
        std::string failure;
    };
    // The status is weighed before the body. A 404 means ended even with items in it, and a quota
    // reason counts on a 403 but not on a 429. A 200 must hold a JSON object that is not empty, so
    // "{}" fails where an empty item list passes.
    const std::vector<Case> cases = {
        {"404 whatever the body", FakeYouTubeHTTP::status(404, R"({"items":[1]})"), "ended"},
        {"chat ended reason", FakeYouTubeHTTP::status(403, errorBody("liveChatEnded", "gone")), "ended"},
        {"quota", FakeYouTubeHTTP::status(403, errorBody("quotaExceeded", "q")), "quota"},
        {"rate limit", FakeYouTubeHTTP::status(403, errorBody("rateLimitExceeded", "q")), "quota"},
        {"other 403", FakeYouTubeHTTP::status(403, errorBody("forbidden", "Key AIza-key/+1 is not allowed")),
            "rejected:Key [redacted] is not allowed"},
        {"401 without a message", FakeYouTubeHTTP::status(401, "nope"),
            "rejected:YouTube refused access to this live chat. Check the API key or sign in again."},
        {"redirect", FakeYouTubeHTTP::status(302, ""),
            "rejected:YouTube refused access to this live chat. Check the API key or sign in again."},
        {"quota reason on 429", FakeYouTubeHTTP::status(429, errorBody("quotaExceeded", "q")), "badServerResponse"},
        {"server error", FakeYouTubeHTTP::status(503, errorBody("backendError", "b")), "badServerResponse"},
        {"empty object", FakeYouTubeHTTP::ok("{}"), "cannotParseResponse"},
        {"not JSON", FakeYouTubeHTTP::ok("<html>"), "cannotParseResponse"},
        {"an array", FakeYouTubeHTTP::ok("[1]"), "cannotParseResponse"},
        {"lost connection", FakeYouTubeHTTP::lostConnection(), "transport"},
        {"an object", FakeYouTubeHTTP::ok(R"({"items":[]})"), "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own client and calls it directly, without a run, so the error reaches
        // the test instead of being turned into a status or a retry.
        YouTubeHarness harness("abc", keyOnly, 0);
        harness.http->script({c.answer});
        EXPECT_EQ(failureOf([&] { (void)harness.provider->get("videos", {{"id", "abc"}}); }), c.failure);
    }
}

TEST(YouTubeChatProvider, ResolvesEveryKindOfTargetThroughTheCallsItNeeds)
{
    const std::string channels = json{{"items", {{{"id", "UCh"}}}}}.dump();
    // A search result nests its video id inside "id", while a channel has its id there as a plain
    // string.
    const std::string search = json{{"items", {{{"id", {{"videoId", "live1"}}}}}}}.dump();
    const std::string video = videoAnswer("chat-1");
    const std::string noItems = R"({"items":[]})";
    const std::string notAVideo = "rejected:Enter a YouTube live video link or ID.";
    const std::string unknownLink = "rejected:Enter a YouTube live video link, channel live link, or video ID.";
    // The answers are handed out in order, and the paths are the exact calls expected, so a case
    // also fails when the client makes a call it does not need.
    struct Case {
        std::string target;
        std::vector<std::string> answers;
        std::vector<std::string> paths;
        std::string failure;             // "ok" when it resolves
        std::string videoID = "";        // the id asked of "videos"
    };
    // On youtu.be the path wins over the v parameter, which counts only when the path is empty.
    // Hosts match in any letter case. A handle needs channel, search and video calls, a channel id
    // skips the first, and a plain video id needs only the last. Malformed targets are refused
    // before any request.
    const std::vector<Case> cases = {
        {"dQw4w9WgXcQ", {video}, {"videos"}, "ok", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/watch?v=abc_-1&t=3", {video}, {"videos"}, "ok", "abc_-1"},
        {"https://YOUTU.BE/short1?v=other", {video}, {"videos"}, "ok", "short1"},
        {"https://youtu.be/?v=fromQuery", {video}, {"videos"}, "ok", "fromQuery"},
        {"https://m.youtube.com/live/live2", {video}, {"videos"}, "ok", "live2"},
        {"https://youtube.com/watch?v&x=1", {}, {}, unknownLink},
        {"https://www.youtube.com/@handle/live", {channels, search, video}, {"channels", "search", "videos"}, "ok", "live1"},
        {"https://www.youtube.com/channel/UC9/live", {search, video}, {"search", "videos"}, "ok", "live1"},
        {"https://www.youtube.com/channel/UC9", {}, {}, unknownLink},
        {"https://www.youtube.com/shorts/abc", {}, {}, unknownLink},
        {"https://example.com/watch?v=abc", {}, {}, notAVideo},
        {"", {}, {}, notAVideo},
        {"abc def", {}, {}, notAVideo},
        {"abc.def", {}, {}, notAVideo},
        {std::string(129, 'a'), {}, {}, notAVideo},
        {"https://www.youtube.com/@quiet/live", {channels, noItems}, {"channels", "search"}, "ended"},
        {"https://www.youtube.com/@nobody/live", {noItems}, {"channels"}, "ended"},
        {"abc", {noItems}, {"videos"}, "ended"},
        {"abc", {R"({"items":[{"liveStreamingDetails":{"activeLiveChatId":""}}]})"}, {"videos"}, "ended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // The added blanks and line break must be trimmed away. For the empty target they leave
        // nothing, which has to be refused like any other text that is no video id.
        YouTubeHarness harness("  " + c.target + "\n", keyOnly, 0);
        for (const auto& answer : c.answers)
            harness.http->script({FakeYouTubeHTTP::ok(answer)});
        std::string chatID;
        // The lambda stores the chat id only on success; a failed case leaves it empty and is
        // finished after the path check.
        EXPECT_EQ(failureOf([&] { chatID = harness.provider->resolveChat(); }), c.failure);
        EXPECT_EQ(harness.http->paths(), c.paths);
        if (c.failure != "ok")
            continue;
        EXPECT_EQ(chatID, "chat-1");
        const auto requests = harness.http->requests();
        // Each resolved case ends with the video lookup, so the last request is the one that must
        // ask for the expected id.
        const auto videos = splitURL(requests.back().url, apiBase).query;
        EXPECT_EQ(videos, (std::map<std::string, std::string>{{"id", c.videoID}, {"key", keyOnly.apiKey}, {"part", "liveStreamingDetails"}}));
        if (c.paths.front() == "channels") {
            EXPECT_EQ(splitURL(requests[0].url, apiBase).query.at("forHandle"), "@handle");
        }
        // The search comes just before the video lookup. Its channel is UCh, taken from the
        // channel answer, when a handle was looked up, and UC9, read from the link, when it was
        // not.
        if (c.paths.size() > 1) {
            EXPECT_EQ(splitURL(requests[requests.size() - 2].url, apiBase).query,
                (std::map<std::string, std::string>{{"channelId", c.paths.size() == 3 ? "UCh" : "UC9"}, {"eventType", "live"},
                    {"key", keyOnly.apiKey}, {"maxResults", "1"}, {"part", "id"}, {"type", "video"}}));
        }
    }
}

TEST(YouTubeChatProvider, StartsNothingWithoutSecretsAndOnlyOnceWithThem)
{
    {
        YouTubeHarness harness("abc", {}, 0);
        harness.start();
        // With neither secret the start leaves a status that tells the user what to add, and no
        // request is made.
        EXPECT_EQ(harness.provider->status(), ChatProviderStatus::needsCredentials("Add a YouTube API key or sign in to read chat"));
        EXPECT_TRUE(harness.http->requests().empty());
    }
    YouTubeHarness harness("abc", tokenOnly, 0);
    // A single item is wrapped with json::array, because braces around one json value may be read
    // as a copy of that value instead of a list.
    harness.http->script({FakeYouTubeHTTP::ok(videoAnswer("chat-1")), FakeYouTubeHTTP::ok(page(json::array({textItem("m1", "u1", "hi")})))});
    int secondReceiver = 0;
    harness.connect();
    // A second start during a run changes nothing: its receiver gets no event, and there is still
    // one lookup and one poll.
    harness.provider->start([&](const ChatEvent&) { ++secondReceiver; });
    EXPECT_EQ(harness.drainEvents().size(), 1U);
    EXPECT_EQ(secondReceiver, 0);
    EXPECT_EQ(harness.http->paths(), (std::vector<std::string>{"videos", "liveChat/messages"}));
    for (const auto& request : harness.http->requests()) {
        EXPECT_FALSE(splitURL(request.url, apiBase).query.contains("key"));
        EXPECT_EQ(request.headers.at(0).second, "Bearer ya29.token");
    }
}

TEST(YouTubeChatProvider, FollowsPageTokensAndPollingIntervalsAndMergesEventsByID)
{
    // Three pauses return at once and the fourth holds the run, which gives exactly four polls.
    YouTubeHarness harness("abc", keyOnly, 3);
    const json ban = {{"id", "b1"}, {"snippet", {{"type", "userBannedEvent"}, {"publishedAt", "2026-01-02T03:05:00Z"},
                                                    {"userBannedDetails", {{"bannedUserDetails", {{"channelId", "u2"}}}}}}}};
    const json deletion = {{"id", "x1"}, {"snippet", {{"type", "messageDeletedEvent"}, {"messageDeletedDetails", {{"deletedMessageId", "m1"}}}}}};
    // The second page repeats m1 before deleting it, as overlapping pages can, and the last page
    // has its interval as a string.
    harness.http->script({
        FakeYouTubeHTTP::ok(videoAnswer("chat-1")),
        FakeYouTubeHTTP::ok(page({textItem("m1", "u1", "first"), textItem("m2", "u2", "second"), textItem("m3", "u3", "third")},
            {{"nextPageToken", "p2"}, {"pollingIntervalMillis", 12000}})),
        FakeYouTubeHTTP::ok(page({textItem("m1", "u1", "first"), deletion}, {{"nextPageToken", "p3"}, {"pollingIntervalMillis", 500}})),
        FakeYouTubeHTTP::ok(page(json::array({ban}))),
        FakeYouTubeHTTP::ok(page(json::array(), {{"pollingIntervalMillis", "7000"}})),
    });
    harness.connect();

    // 12000 milliseconds give 12 seconds, 500 is raised to the minimum of 2, and both a missing
    // interval and the string "7000" give the default of 5.
    EXPECT_EQ(harness.sleep->waits(), (std::vector<double>{12, 2, 5, 5}));
    const auto requests = harness.http->requests();
    ASSERT_EQ(requests.size(), 5U);
    std::vector<std::string> tokens;
    // Starts at 1 because the first request is the video lookup.
    for (std::size_t i = 1; i < requests.size(); ++i) {
        const auto query = splitURL(requests[i].url, apiBase).query;
        EXPECT_EQ(query.at("liveChatId"), "chat-1");
        EXPECT_EQ(query.at("part"), "snippet,authorDetails");
        EXPECT_EQ(query.at("maxResults"), "200");
        tokens.push_back(query.contains("pageToken") ? query.at("pageToken") : "-");
    }
    // The third page has no next token, so the fourth poll drops the parameter instead of sending
    // p3 again.
    EXPECT_EQ(tokens, (std::vector<std::string>{"-", "p2", "p3", "-"}));
    EXPECT_EQ(harness.provider->status(), ChatProviderStatus::reading());
    EXPECT_EQ(harness.provider->liveChatID(), "chat-1");

    ChatInbox inbox;
    for (const auto& event : harness.drainEvents())
        inbox.apply(event);
    std::vector<std::string> shownMessages;
    for (const auto& message : inbox.messages())
        shownMessages.push_back(message.id + (message.isDeleted ? " deleted" : ""));
    // The repeated m1 stays one entry and is marked deleted. The ban on channel u2 marks that
    // user's m2, and m3 from another user is untouched.
    EXPECT_EQ(shownMessages, (std::vector<std::string>{"youtube:m1 deleted", "youtube:m2 deleted", "youtube:m3"}));
}

TEST(YouTubeChatProvider, EndsARunOnTheStatusOfItsFailure)
{
    struct Case {
        const char* label;
        FakeYouTubeHTTP::Answer answer;
        ChatProviderStatus status;
    };
    // An offline time ends the run even though the page is valid, and the message on that page is
    // not delivered. A refusal shows the server's own text with both secrets replaced.
    const std::vector<Case> cases = {
        {"offline", FakeYouTubeHTTP::ok(page(json::array({textItem("m1", "u1", "late")}), {{"offlineAt", "2026-01-02T04:00:00Z"}})),
            ChatProviderStatus::unavailable("YouTube live chat ended.")},
        {"gone", FakeYouTubeHTTP::status(404), ChatProviderStatus::unavailable("YouTube live chat ended.")},
        {"refused", FakeYouTubeHTTP::status(401, errorBody("authError", "Token ya29.token expired, key AIza-key/+1")),
            ChatProviderStatus::needsCredentials("Token [redacted] expired, key [redacted]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        YouTubeHarness harness("abc", both, 0);
        harness.http->script({FakeYouTubeHTTP::ok(videoAnswer("chat-1")), c.answer});
        harness.start();
        EXPECT_TRUE(testing::until([&] { return harness.provider->status() == c.status; }, std::chrono::seconds(5)));
        EXPECT_FALSE(harness.provider->canRestartAfterFailure());
        EXPECT_TRUE(harness.drainEvents().empty());
        // None of these failures is retried, so the run ends without a pause. With no passes a
        // pause would have held it there.
        EXPECT_TRUE(harness.sleep->waits().empty());
    }
}

TEST(YouTubeChatProvider, RetriesFiveTimesThenGivesUpAndARestartPollsTheKnownChat)
{
    YouTubeHarness harness("abc", keyOnly, 5);
    // The observer is called at each pause, which records what the user would see while the client
    // waits to retry.
    harness.sleep->observe([&] { return shown(*harness.provider); });
    // Six failed polls follow the lookup: the first try and five retries. Bad statuses, an
    // unreadable answer and lost connections all count toward the same limit.
    harness.http->script({FakeYouTubeHTTP::ok(videoAnswer("chat-1")), FakeYouTubeHTTP::status(500), FakeYouTubeHTTP::lostConnection(),
        FakeYouTubeHTTP::ok("{}"), FakeYouTubeHTTP::status(429), FakeYouTubeHTTP::lostConnection(), FakeYouTubeHTTP::status(502)});
    harness.start();
    EXPECT_TRUE(testing::until([&] { return harness.provider->canRestartAfterFailure(); }, std::chrono::seconds(5)));

    // The wait doubles from 1 to 16 seconds. The sixth failure ends the run, so there is no wait
    // of 32.
    EXPECT_EQ(harness.sleep->waits(), (std::vector<double>{1, 2, 4, 8, 16}));
    EXPECT_EQ(harness.sleep->observed(), std::vector<std::string>(5, "Stopped:YouTube chat connection interrupted. Retrying."));
    EXPECT_EQ(harness.provider->status(), ChatProviderStatus::failed("YouTube chat could not connect after five retries."));

    harness.http->script({FakeYouTubeHTTP::ok(page(json::array()))});
    harness.start();
    // The five passes are used up by the retries, so the first pause after the restart holds the
    // run and the status can be read without a race.
    EXPECT_TRUE(testing::until([&] { return harness.sleep->parked(); }, std::chrono::seconds(5)));
    EXPECT_EQ(harness.provider->status(), ChatProviderStatus::reading());
    const auto paths = harness.http->paths();
    EXPECT_EQ(paths.back(), "liveChat/messages");
    // Still one video lookup in total: giving up keeps the resolved chat, and the restart goes
    // straight to polling.
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "videos"), 1);
}

TEST(YouTubeChatProvider, BacksOffOnQuotaWithoutLimitAndApartFromConnectionRetries)
{
    YouTubeHarness harness("abc", keyOnly, 10);
    harness.sleep->observe([&] { return shown(*harness.provider); });
    // One quota answer is reused throughout; six in a row are more than the five retries that a
    // connection failure gets.
    const auto quota = FakeYouTubeHTTP::status(403, errorBody("quotaExceeded", "Quota"));
    harness.http->script({FakeYouTubeHTTP::ok(videoAnswer("chat-1")), quota, quota, quota, quota, quota, quota,
        FakeYouTubeHTTP::ok(page(json::array())), FakeYouTubeHTTP::lostConnection(), quota, FakeYouTubeHTTP::lostConnection()});
    harness.start();
    // Ten pauses pass and the eleventh holds the run. The script has no answer left for the poll
    // before it, which then counts as one more connection failure.
    EXPECT_TRUE(testing::until([&] { return harness.sleep->waits().size() == 11; }, std::chrono::seconds(5)));

    // Quota waits double from 30 and stop at 300, where doubling 240 would give 480. The good page
    // brings the usual 5 and resets the quota wait, so the later quota answer starts at 30 again.
    // The connection waits of 1, 2 and 4 go on across that quota answer, since the two are counted
    // apart.
    EXPECT_EQ(harness.sleep->waits(), (std::vector<double>{30, 60, 120, 240, 300, 300, 5, 1, 30, 2, 4}));
    const auto observed = harness.sleep->observed();
    EXPECT_EQ(observed[0], "Stopped:YouTube chat quota exceeded. Retrying in 30 seconds.");
    EXPECT_EQ(observed[5], "Stopped:YouTube chat quota exceeded. Retrying in 300 seconds.");
    // The good page restored the reading status before its pause, so the quota warning does not
    // linger.
    EXPECT_EQ(observed[6], "Reading:");
}

TEST(YouTubeChatProvider, StopEndsAWaitingRunAndDropsItsQueuedEvents)
{
    YouTubeHarness harness("https://youtu.be/abc", both, 0);
    harness.http->script({FakeYouTubeHTTP::ok(videoAnswer("chat-1")), FakeYouTubeHTTP::ok(page(json::array({textItem("m1", "u1", "hi")})))});
    // Leaves the run in its pause with one message queued and not yet drained, the state that the
    // stop has to clear up.
    harness.connect();
    EXPECT_EQ(harness.provider->moderationReason(), "");

    harness.provider->stop();
    // The held pause must return when the client stops; otherwise the run would stay blocked in
    // it.
    EXPECT_TRUE(testing::until([&] { return harness.sleep->returned() == 1; }, std::chrono::seconds(5)));
    // The message was queued before the stop, yet it must not reach the receiver afterwards.
    EXPECT_TRUE(harness.drainEvents().empty());
    EXPECT_EQ(harness.provider->status(), ChatProviderStatus::idle());
    // A stop forgets the chat, unlike giving up after retries, so moderation has to wait for a new
    // connection.
    EXPECT_EQ(harness.provider->liveChatID(), "");
    EXPECT_EQ(harness.provider->moderationReason(), "Wait for YouTube chat to connect");
    EXPECT_EQ(harness.http->requests().size(), 2U);
}

// A client whose chat is known ("chat-1"), resting between polls.
void connect(YouTubeHarness& harness)
{
    // One answer for the lookup and one for the first poll. The callers allow no passes, so the
    // run then rests and the next scripted answer goes to the action under test.
    harness.http->script({FakeYouTubeHTTP::ok(videoAnswer("chat-1")), FakeYouTubeHTTP::ok(page(json::array()))});
    harness.connect();
}

TEST(YouTubeChatProvider, SendsModerationAndRepliesAsTheDataAPIRequests)
{
    // Each case holds a call and the full request it must produce. The parameter of the call is
    // the client, since a new one is built for each case.
    struct Case {
        const char* label;
        std::function<ModerationResult(YouTubeChatProvider&)> call;
        std::string method;
        std::string path;
        std::map<std::string, std::string> query;
        json body; // null for none
    };
    const json chat = "chat-1";
    // Only the leading platform prefix is removed, so "youtube:abc:def" asks for "abc:def". The
    // reply has 7 characters in " hello " plus 193, which is exactly the limit of 200, and it is
    // sent with its outer spaces.
    const std::vector<Case> cases = {
        {"delete", [](auto& p) { return p.moderate(ModerationAction::remove("youtube:abc:def")); }, "DELETE", "liveChat/messages",
            {{"id", "abc:def"}}, nullptr},
        {"timeout", [](auto& p) { return p.moderate(ModerationAction::timeout("UC2", 600)); }, "POST", "liveChat/bans",
            {{"part", "snippet"}},
            {{"snippet", {{"liveChatId", chat}, {"type", "temporary"}, {"bannedUserDetails", {{"channelId", "UC2"}}}, {"banDurationSeconds", 600}}}}},
        {"ban", [](auto& p) { return p.moderate(ModerationAction::ban("UC2")); }, "POST", "liveChat/bans", {{"part", "snippet"}},
            {{"snippet", {{"liveChatId", chat}, {"type", "permanent"}, {"bannedUserDetails", {{"channelId", "UC2"}}}}}}},
        {"reply", [](auto& p) { return p.send(" hello " + std::string(193, 'x')); }, "POST", "liveChat/messages", {{"part", "snippet"}},
            {{"snippet", {{"liveChatId", chat}, {"type", "textMessageEvent"},
                             {"textMessageDetails", {{"messageText", " hello " + std::string(193, 'x')}}}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        YouTubeHarness harness("abc", both, 0);
        connect(harness);
        // An answer with no content counts as success for each action, so the client must not try
        // to parse a body.
        harness.http->script({FakeYouTubeHTTP::status(204, "")});
        EXPECT_EQ(c.call(*harness.provider), ModerationResult::ok());
        const HTTPRequest request = harness.http->requests().back();
        EXPECT_EQ(request.method, c.method);
        const auto url = splitURL(request.url, apiBase);
        EXPECT_EQ(url.path, c.path);
        EXPECT_EQ(url.query, c.query);
        using Header = std::pair<std::string, std::string>;
        std::vector<Header> headers = {{"Authorization", "Bearer ya29.token"}};
        // The delete has no body and so no content type. The comparison below also fixes the
        // order, with the authorization first.
        if (c.method == "POST")
            headers.emplace_back("Content-Type", "application/json");
        EXPECT_EQ(request.headers, headers);
        EXPECT_EQ(request.body.empty() ? json(nullptr) : json::parse(request.body), c.body);
    }
}

TEST(YouTubeChatProvider, RefusesModerationAndRepliesItCannotSendWithoutARequest)
{
    // The connected flag and the scopes set up the state in which the call is made, so that each
    // case is refused for one reason.
    struct Case {
        const char* label;
        testing::YouTubeSecrets secrets;
        bool connected;
        std::set<std::string> scopes;
        std::function<ModerationResult(YouTubeChatProvider&)> call;
        std::string refusal;
    };
    const std::set<std::string> scope = {"youtube.force-ssl"};
    // The inner lambda holds its own copy of the text, because the outer parameter is gone by the
    // time the case runs.
    const auto reply = [](std::string text) { return [text](YouTubeChatProvider& p) { return p.send(text); }; };
    const auto ban = [](YouTubeChatProvider& p) { return p.moderate(ModerationAction::ban("UC2")); };
    const std::string length = "Write a YouTube reply between 1 and 200 characters.";
    // Length counts outer spaces: 199 letters and two spaces make 201 and are refused. A blank
    // reply is refused even when it holds the wide space U+3000. The last reply ends in the middle
    // of a two-byte character, so it cannot be written as JSON and fails before a request is made.
    const std::vector<Case> cases = {
        {"moderate without a token", keyOnly, true, scope, ban, "Sign in with YouTube to moderate"},
        {"reply without a token", keyOnly, true, scope, reply("hi"), "Sign in with YouTube to reply"},
        {"moderate before the chat is known", both, false, scope, ban, "Wait for YouTube chat to connect"},
        {"reply before the chat is known", both, false, scope, reply("hi"), "Wait for YouTube chat to connect"},
        {"reply without the scope", both, true, {"youtube.readonly"}, reply("hi"),
            "Sign in with YouTube and allow youtube.force-ssl to reply"},
        {"delete of another platform's message", both, true, scope,
            [](auto& p) { return p.moderate(ModerationAction::remove("twitch:abc")); }, "Choose a YouTube message."},
        {"delete without a native id", both, true, scope,
            [](auto& p) { return p.moderate(ModerationAction::remove("youtube:")); }, "Choose a YouTube message."},
        {"timeout of 0", both, true, scope, [](auto& p) { return p.moderate(ModerationAction::timeout("UC2", 0)); },
            "Choose a user and a positive timeout."},
        {"negative timeout", both, true, scope, [](auto& p) { return p.moderate(ModerationAction::timeout("UC2", -5)); },
            "Choose a user and a positive timeout."},
        {"timeout without a user", both, true, scope, [](auto& p) { return p.moderate(ModerationAction::timeout("", 60)); },
            "Choose a user and a positive timeout."},
        {"ban without a user", both, true, scope, [](auto& p) { return p.moderate(ModerationAction::ban("")); }, "Choose a user to ban."},
        {"blank reply", both, true, scope, reply(" \n\u3000"), length},
        {"reply of 201 characters", both, true, scope, reply(std::string(199, 'x') + "  "), length},
        {"reply that is not UTF-8", both, true, scope, reply("caf\xC3"),
            "YouTube reply could not finish. Check chat before trying again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        YouTubeHarness harness("abc", c.secrets, 0, c.scopes);
        if (c.connected)
            connect(harness);
        // Counted after connecting, so the lookup and the first poll do not hide a request made by
        // the refused call.
        const auto before = harness.http->requests().size();
        EXPECT_EQ(c.call(*harness.provider), ModerationResult::refused(c.refusal));
        EXPECT_EQ(harness.http->requests().size(), before);
    }
}

TEST(YouTubeChatProvider, ReportsRefusedRequestsWithoutSecretsOrTheReplyText)
{
    struct Case {
        const char* label;
        FakeYouTubeHTTP::Answer answer;
        bool reply;
        std::string refusal;
    };
    // The error text is read from "error" or from the top level of the body. A reply's own words
    // are redacted like a secret when the server repeats them. A lost reply may still have been
    // posted, so its text says to check chat first, while a lost moderation call simply says to
    // try again.
    const std::vector<Case> cases = {
        {"moderation refused", FakeYouTubeHTTP::status(403, errorBody("forbidden", "ya29.token may not ban with AIza-key/+1")), false,
            "[redacted] may not ban with [redacted]"},
        {"moderation refused unreadably", FakeYouTubeHTTP::status(403, "<html>"), false, "YouTube refused this moderation action."},
        {"moderation lost", FakeYouTubeHTTP::lostConnection(), false, "YouTube moderation could not finish. Try again."},
        {"reply refused", FakeYouTubeHTTP::status(400, R"({"message":"Cannot post: my private words"})"), true,
            "Cannot post: [redacted]"},
        {"reply refused unreadably", FakeYouTubeHTTP::status(500, ""), true, "YouTube refused this reply."},
        {"reply lost", FakeYouTubeHTTP::lostConnection(), true, "YouTube reply could not finish. Check chat before trying again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The scope is given here as a full URL and must be accepted just like the short name used
        // in the other tests.
        YouTubeHarness harness("abc", both, 0, {"https://www.googleapis.com/auth/youtube.force-ssl"});
        connect(harness);
        harness.http->script({c.answer});
        const ModerationResult result
            = c.reply ? harness.provider->send("my private words") : harness.provider->moderate(ModerationAction::ban("UC2"));
        EXPECT_EQ(result, ModerationResult::refused(c.refusal));
        // A failed action is reported only in its result. The chat run is separate and goes on
        // reading.
        EXPECT_EQ(harness.provider->status(), ChatProviderStatus::reading());
    }
}

TEST(YouTubeChatProvider, IsTheStandardClientOfYouTubeDestinations)
{
    FakeMainExecutor executor;
    // The target has spaces and a line break around it, and the key is left empty, so the client
    // has only a token to work with.
    YouTubeChatSetup setup{"y1", " https://youtu.be/abc \n", "ya29.token", "", {"youtube.force-ssl"}, std::make_shared<FakeYouTubeHTTP>()};
    const auto provider = ChatPlatformClients::standard(executor).youtube(setup);
    // The factory returns a general provider; the cast proves which client it built and gives
    // access to the YouTube target.
    const auto* youtube = dynamic_cast<const YouTubeChatProvider*>(provider.get());
    ASSERT_NE(youtube, nullptr);
    EXPECT_EQ(youtube->destinationID(), "y1");
    EXPECT_EQ(youtube->target(), "https://youtu.be/abc");
    EXPECT_EQ(youtube->status(), ChatProviderStatus::idle());
    // Token and scope are both present, so the one thing left to wait for is the chat, which is
    // unknown until the client is started.
    EXPECT_EQ(youtube->moderationReason(), "Wait for YouTube chat to connect");
}

} // namespace
} // namespace ostrel
