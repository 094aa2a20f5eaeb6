/*
 * Checks the moderation and reply calls of a TwitchChatProvider against scripted HTTP answers:
 * which requests go out, in what order, and which sentence comes back on a refusal. The provider
 * is never started, so no socket takes part and each call returns its result directly. Answers are
 * used up in request order, so a test starting without ids must queue the lookups, token owner
 * first and channel second, before the answer to the action itself. When no answer is left the
 * transport throws, so one request too many shows up as a failed call.
 */
#include "Live/Chat/TwitchHelix.hpp"

#include "Live/Chat/TwitchClientID.hpp"
#include "TwitchFixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using testing::ScriptedHTTP;
using testing::signedIn;
using testing::TwitchHarness;
using Answer = ScriptedHTTP::Answer;

// Answers the users lookup that names no login, which identifies the owner of the token. That id
// becomes the moderator id, and the sender id of replies.
const Answer owner{200, R"({"data":[{"id":"mod7","login":"me"}]})"};
// Answers the lookup by login; its id becomes the broadcaster id.
const Answer channel{200, R"({"data":[{"id":"b42","login":"mychan"}]})"};
const Answer accepted{204, ""};
// A reply needs more than a 200 status: it counts as sent when the body says is_sent is true.
const Answer sentReply{200, R"({"data":[{"message_id":"x","is_sent":true}]})"};

// A provider whose ids are already known, so each operation makes exactly one request.
TwitchModerationCredentials known(std::set<std::string> scopes = signedIn().scopes)
{
    auto credentials = signedIn(std::move(scopes));
    credentials.moderatorID = "mod7";
    credentials.broadcasterID = "b42";
    return credentials;
}

std::shared_ptr<ScriptedHTTP> answering(std::deque<Answer> answers)
{
    return std::make_shared<ScriptedHTTP>(std::move(answers));
}

// Compares the name exactly, including case, and returns the first match. An empty optional lets a
// test assert that a header is absent.
std::optional<std::string> header(const HTTPRequest& request, const std::string& name)
{
    for (const auto& [key, value] : request.headers)
        if (key == name)
            return value;
    return std::nullopt;
}

TEST(TwitchHelix, WithoutCredentialsOrScopesNothingIsSent)
{
    TwitchHarness anonymous("mychan", std::nullopt);
    EXPECT_EQ(anonymous.provider.moderationReason(), "Sign in with Twitch to moderate");
    EXPECT_EQ(anonymous.provider.moderate(ModerationAction::ban("u1")), ModerationResult::refused("Sign in with Twitch to moderate"));
    EXPECT_EQ(anonymous.provider.send("hi"), ModerationResult::refused("Sign in with Twitch to reply"));

    // A token without a client id counts as not being signed in at all.
    TwitchHarness noClient("mychan", TwitchModerationCredentials{"oauthTok42", "", "", "", signedIn().scopes});
    EXPECT_EQ(noClient.provider.moderationReason(), "Sign in with Twitch to moderate");

    // The scope for bans is missing here, which refuses moderation as a whole even though deleting
    // messages is granted. Replying depends on its own scope, so it still works.
    TwitchHarness replyOnly("mychan", known({"user:write:chat", "moderator:manage:chat_messages"}), answering({sentReply}));
    EXPECT_EQ(replyOnly.provider.moderationReason(), "Sign in with Twitch and allow chat moderation");
    EXPECT_EQ(replyOnly.provider.moderate(ModerationAction::ban("u1")),
        ModerationResult::refused("Sign in with Twitch and allow chat moderation"));
    EXPECT_EQ(replyOnly.provider.send("hi"), ModerationResult::ok());

    // The reverse case: both moderation scopes are granted, but not the one for replies.
    TwitchHarness moderatorOnly("mychan", known({"moderator:manage:chat_messages", "moderator:manage:banned_users"}));
    EXPECT_EQ(moderatorOnly.provider.moderationReason(), "");
    EXPECT_EQ(moderatorOnly.provider.send("hi"), ModerationResult::refused("Sign in with Twitch and allow user:write:chat to reply"));

    // Sign-in and scopes are checked before any request, including the id lookups, so only the one
    // permitted reply reached the transport.
    EXPECT_TRUE(anonymous.http->requests().empty());
    EXPECT_TRUE(noClient.http->requests().empty());
    EXPECT_EQ(replyOnly.http->requests().size(), 1u);
    EXPECT_TRUE(moderatorOnly.http->requests().empty());
}

TEST(TwitchHelix, LooksUpBothIdsOnceThenDeletesWithTheHelixRequest)
{
    // The first removal costs three requests, two lookups and the delete. The second reuses the
    // ids and costs one, which makes 4.
    TwitchHarness harness("mychan", signedIn(), answering({owner, channel, accepted, accepted}));
    EXPECT_EQ(harness.provider.moderate(ModerationAction::remove("twitch:abc-1")), ModerationResult::ok());
    EXPECT_EQ(harness.provider.moderate(ModerationAction::remove("twitch:abc-2")), ModerationResult::ok());

    const auto requests = harness.http->requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].url, "https://api.twitch.tv/helix/users");
    EXPECT_EQ(requests[1].url, "https://api.twitch.tv/helix/users?login=mychan");
    EXPECT_EQ(requests[2].method, "DELETE");
    // The "twitch:" prefix of the message id is the studio's own and must be cut off:
    // "twitch:abc-1" is sent as "abc-1".
    EXPECT_EQ(requests[2].url, "https://api.twitch.tv/helix/moderation/chat?broadcaster_id=b42&moderator_id=mod7&message_id=abc-1");
    EXPECT_EQ(requests[3].url, "https://api.twitch.tv/helix/moderation/chat?broadcaster_id=b42&moderator_id=mod7&message_id=abc-2");
    for (const auto& request : requests) {
        EXPECT_EQ(header(request, "Authorization"), "Bearer oauthTok42");
        EXPECT_EQ(header(request, "Client-Id"), "CLIENT");
        // Neither the lookups nor the deletes carry a body, so no content type is declared.
        EXPECT_EQ(header(request, "Content-Type"), std::nullopt);
        EXPECT_EQ(request.body, "");
        EXPECT_EQ(request.timeout, std::chrono::seconds(60));
    }
    // The ids that were looked up are stored in the provider's credentials, which is how the
    // second removal could skip the lookups.
    EXPECT_EQ(harness.provider.credentials()->moderatorID, "mod7");
    EXPECT_EQ(harness.provider.credentials()->broadcasterID, "b42");
}

TEST(TwitchHelix, ABroadcasterIdFromChatSavesItsLookup)
{
    auto credentials = signedIn();
    // With this id given, only the moderator id is missing, so one lookup and the ban make 2
    // requests.
    credentials.broadcasterID = "b42";
    TwitchHarness harness("mychan", credentials, answering({owner, accepted}));
    EXPECT_EQ(harness.provider.moderate(ModerationAction::ban("u9")), ModerationResult::ok());
    const auto requests = harness.http->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].url, "https://api.twitch.tv/helix/users");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].url, "https://api.twitch.tv/helix/moderation/bans?broadcaster_id=b42&moderator_id=mod7");
    EXPECT_EQ(header(requests[1], "Content-Type"), "application/json");
    // Parsed before comparing, so key order and spacing don't matter. A ban has no duration; a
    // timeout goes to the same address with one.
    EXPECT_EQ(nlohmann::json::parse(requests[1].body), nlohmann::json::parse(R"({"data":{"user_id":"u9"}})"));
}

TEST(TwitchHelix, ChecksTheActionBeforeSendingIt)
{
    struct Case {
        const char* label;
        ModerationAction action;
        std::optional<std::string> body; // none: refused with `refusal`
        std::string refusal;
    };
    const std::string timeoutRange = "Choose a user and a timeout between 1 second and 2 weeks.";
    // Both ends of the range are included. Two weeks are 14 × 86,400 = 1,209,600 seconds, so that
    // value passes and 1,209,601 is refused, just as 1 passes and 0 is refused.
    const std::vector<Case> cases{
        {"shortest timeout", ModerationAction::timeout("u9", 1), R"({"data":{"user_id":"u9","duration":1}})", ""},
        {"longest timeout", ModerationAction::timeout("u9", 1'209'600), R"({"data":{"user_id":"u9","duration":1209600}})", ""},
        {"no timeout", ModerationAction::timeout("u9", 0), std::nullopt, timeoutRange},
        {"timeout over two weeks", ModerationAction::timeout("u9", 1'209'601), std::nullopt, timeoutRange},
        {"timeout without author", ModerationAction::timeout("", 60), std::nullopt, timeoutRange},
        {"ban without author", ModerationAction::ban(""), std::nullopt, "Choose a user to ban."},
        {"YouTube message", ModerationAction::remove("youtube:abc"), std::nullopt, "Choose a Twitch message."},
        {"Twitch id missing", ModerationAction::remove("twitch:"), std::nullopt, "Choose a Twitch message."},
    };
    for (const auto& [label, action, body, refusal] : cases) {
        SCOPED_TRACE(label);
        // An answer is queued for the refused cases too, so their empty request list shows that
        // the check came before the transport and not that the network failed.
        TwitchHarness harness("mychan", known(), answering({accepted}));
        const auto result = harness.provider.moderate(action);
        const auto requests = harness.http->requests();
        if (!body) {
            EXPECT_EQ(result, ModerationResult::refused(refusal));
            EXPECT_TRUE(requests.empty());
            continue;
        }
        EXPECT_EQ(result, ModerationResult::ok());
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].url, "https://api.twitch.tv/helix/moderation/bans?broadcaster_id=b42&moderator_id=mod7");
        EXPECT_EQ(nlohmann::json::parse(requests[0].body), nlohmann::json::parse(*body));
    }
}

TEST(TwitchHelix, ModerationFailuresGiveTwitchsReasonOrTheStudiosSentence)
{
    const std::string unfinished = "Twitch moderation could not finish. Try again.";
    struct Case {
        const char* label;
        TwitchModerationCredentials credentials;
        std::deque<Answer> answers;
        std::string refusal;
    };
    // The credentials decide which request gets the first answer: with known() it is the ban, with
    // signedIn() the owner lookup. A refused ban passes on Twitch's message with the token and
    // client id redacted, or a fixed sentence if there is no readable message. A refused lookup
    // never shows its message, so "no" becomes the general sentence. An empty id in an otherwise
    // valid answer has a sentence of its own.
    const std::vector<Case> cases{
        {"no connection", known(), {Answer{0, "", true}}, unfinished},
        {"unauthorized", known(), {Answer{401, R"({"error":"Unauthorized","status":401,"message":"Invalid OAuth token oauthTok42"})"}},
            "Invalid OAuth token [redacted]"},
        {"nested error", known(), {Answer{400, R"({"error":{"message":"bad CLIENT"}})"}}, "bad [redacted]"},
        {"unreadable refusal", known(), {Answer{500, "<html>"}}, "Twitch refused this moderation action."},
        {"refused redirect", known(), {Answer{302, ""}}, "Twitch refused this moderation action."},
        {"lookup refused", signedIn(), {Answer{401, R"({"message":"no"})"}}, unfinished},
        {"lookup without data", signedIn(), {Answer{200, R"({"data":[]})"}}, unfinished},
        {"lookup not JSON", signedIn(), {Answer{200, "nope"}}, unfinished},
        {"empty owner id", signedIn(), {Answer{200, R"({"data":[{"id":""}]})"}, channel},
            "Twitch could not identify this channel or moderator."},
    };
    for (const auto& [label, credentials, answers, refusal] : cases) {
        SCOPED_TRACE(label);
        TwitchHarness harness("mychan", credentials, answering(answers));
        EXPECT_EQ(harness.provider.moderate(ModerationAction::ban("u9")), ModerationResult::refused(refusal));
    }
}

TEST(TwitchHelix, ARefusedRequestKeepsTheIdsItFound)
{
    // The 500 falls on the first ban, after both lookups succeeded. The second call must go
    // straight to its ban, giving 2 + 2 = 4 requests; had the ids been dropped, its owner lookup
    // would have received the empty 204 answer.
    TwitchHarness harness("mychan", signedIn(), answering({owner, channel, Answer{500, ""}, accepted}));
    EXPECT_FALSE(harness.provider.moderate(ModerationAction::ban("u9")).isOK());
    EXPECT_EQ(harness.provider.moderate(ModerationAction::ban("u9")), ModerationResult::ok());
    EXPECT_EQ(harness.http->requests().size(), 4u);
}

TEST(TwitchHelix, RepliesArePostedAsTypedWithinFiveHundredCharacters)
{
    const std::string lengthRule = "Write a Twitch reply between 1 and 500 characters.";
    const std::string flags = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"; // one user-perceived character, eight bytes
    struct Case {
        const char* label;
        std::string text;
        bool sent;
    };
    // The limit counts user-perceived characters. 499 letters and the flag make 500 of them, but
    // 501 code points and 507 bytes, so counting either of those would refuse the text.
    const std::vector<Case> cases{
        {"surrounding spaces", "  hello there \n", true},
        {"exactly 500 characters", std::string(499, 'a') + flags, true},
        {"501 characters", std::string(501, 'a'), false},
        {"only spaces and line breaks", " \n\t\r\n ", false},
    };
    for (const auto& [label, text, sent] : cases) {
        SCOPED_TRACE(label);
        TwitchHarness harness("mychan", known(), answering({sentReply}));
        const auto result = harness.provider.send(text);
        if (!sent) {
            EXPECT_EQ(result, ModerationResult::refused(lengthRule));
            EXPECT_TRUE(harness.http->requests().empty());
            continue;
        }
        EXPECT_EQ(result, ModerationResult::ok());
        const auto requests = harness.http->requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].url, "https://api.twitch.tv/helix/chat/messages");
        EXPECT_EQ(header(requests[0], "Content-Type"), "application/json");
        // The text is compared with its outer spaces and line break intact: blanks matter when
        // deciding whether a reply is empty, but they aren't trimmed from what is sent.
        EXPECT_EQ(nlohmann::json::parse(requests[0].body),
            (nlohmann::json{{"broadcaster_id", "b42"}, {"sender_id", "mod7"}, {"message", text}}));
    }

    // The ids are known and the request body wouldn't contain the channel name, yet a name that
    // isn't a login is still refused.
    TwitchHarness badChannel("#mychan", known(), answering({sentReply}));
    EXPECT_EQ(badChannel.provider.send("hi"), ModerationResult::refused("Enter a Twitch channel name to reply."));
}

TEST(TwitchHelix, ReplyAnswersGiveTheirSentencesWithTheReplyRedacted)
{
    // This sentence covers a failed connection, a failed lookup and a body that isn't JSON. The
    // next one is for valid JSON that holds no result for the reply.
    const std::string unfinished = "Twitch reply could not finish. Check chat before trying again.";
    const std::string unconfirmed = "Twitch did not confirm this reply. Check chat before trying again.";
    struct Case {
        const char* label;
        TwitchModerationCredentials credentials;
        std::deque<Answer> answers;
        std::string refusal;
    };
    // A 200 answer can still be a refusal: when is_sent is false, the drop reason is shown if
    // there is one, and a fixed sentence if not. Messages from Twitch may quote the reply, so its
    // text is redacted along with the token.
    const std::vector<Case> cases{
        {"dropped with a reason", known(),
            {Answer{200, R"({"data":[{"is_sent":false,"drop_reason":{"code":"x","message":"Blocked: secret words"}}]})"}},
            "Blocked: [redacted]"},
        {"dropped without a reason", known(), {Answer{200, R"({"data":[{"is_sent":false}]})"}}, "Twitch did not send this reply."},
        {"empty data", known(), {Answer{200, R"({"data":[]})"}}, unconfirmed},
        {"no data", known(), {Answer{200, R"({"ok":true})"}}, unconfirmed},
        {"not JSON", known(), {Answer{200, "sent!"}}, unfinished},
        {"refusal quoting the reply", known(), {Answer{400, R"({"message":"Cannot send 'secret words' with oauthTok42"})"}},
            "Cannot send '[redacted]' with [redacted]"},
        {"unreadable refusal", known(), {Answer{503, ""}}, "Twitch refused this reply."},
        {"no connection", known(), {Answer{0, "", true}}, unfinished},
        {"lookup failed", signedIn(), {Answer{0, "", true}}, unfinished},
        {"empty channel id", signedIn(), {owner, Answer{200, R"({"data":[{"id":""}]})"}},
            "Twitch could not identify this channel or sender."},
    };
    for (const auto& [label, credentials, answers, refusal] : cases) {
        SCOPED_TRACE(label);
        TwitchHarness harness("mychan", credentials, answering(answers));
        // The cases above quote exactly this text, so changing it here alone would leave nothing
        // to redact and break their expected sentences.
        EXPECT_EQ(harness.provider.send("secret words"), ModerationResult::refused(refusal));
    }
}

TEST(TwitchClientID, TheEnvironmentOverridesTheBuildSetting)
{
    // A null first argument stands for a variable that isn't set. A set value is trimmed, so " env
    // " gives "env", and an empty one falls back to the built-in setting just as null does.
    EXPECT_EQ(twitchClientID(nullptr, ""), "");
    EXPECT_EQ(twitchClientID(nullptr, "built"), "built");
    EXPECT_EQ(twitchClientID(" env ", "built"), "env");
    EXPECT_EQ(twitchClientID("", "built"), "built");
}

} // namespace
} // namespace ostrel
