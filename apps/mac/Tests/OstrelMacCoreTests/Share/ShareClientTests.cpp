/*
 * Drives ShareClient through a scripted transport that answers from a lambda and records what it
 * was sent, so no network is involved. A test picks the status and body, makes one client call,
 * then checks the returned value or the ShareError and, where it matters, the recorded method,
 * URL, headers and body. The cases fix how an answer is judged: first by its status, then by the
 * shape of its JSON, with server text cleaned before it enters a message.
 */
#include "Share/ShareClient.hpp"

#include "Share/ShareError.hpp"

#include "ErrorMatchers.hpp"
#include "ShareFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using testing::ScriptedTransport;
using testing::ThrowsError;
using Check = ShareDesk::SavedLoginCheck;

// Gives the same answer to whatever is asked. The lambda captures copies, because it outlives this
// call.
ScriptedTransport answering(std::int64_t status, std::string body)
{
    return ScriptedTransport([status, body](const ShareRequest&) { return ShareResponse {status, body}; });
}

TEST(ShareClient, ProbesASessionByTheStatusAndShapeOfTheAnswer)
{
    // A 200 is not enough: the object must have a known key, so {"session":null} counts as live
    // while {}, null and an empty body are rejected. 401 and 403 reject the login too. Other
    // failures give no verdict on it and map to unreachable, so an outage is not taken for an
    // expired login.
    const struct {
        const char* label;
        std::int64_t status;
        const char* body;
        Check check;
    } cases[] = {
        {"session null", 200, R"({"session":null})", Check::live},
        {"user", 200, R"({"user":{"email":"a@b"}})", Check::live},
        {"empty object", 200, "{}", Check::rejected},
        {"null", 200, "null", Check::rejected},
        {"no body", 200, "", Check::rejected},
        {"unauthorized", 401, "", Check::rejected},
        {"forbidden", 403, "", Check::rejected},
        {"not found", 404, "", Check::unreachable},
        {"server error", 500, "", Check::unreachable},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        auto transport = answering(entry.status, entry.body);
        EXPECT_EQ(ShareClient("https://share.test", transport).probeSession("tok"), entry.check);
        const auto sent = transport.requests().at(0);
        EXPECT_EQ(sent.url, "https://share.test/api/auth/get-session");
        // The whole map is compared, so an extra header would fail. With an https base the cookie
        // name carries the __Secure- prefix; the revoke test below shows the plain name for http.
        EXPECT_EQ(sent.headers, (std::map<std::string, std::string> {{"Cookie", "__Secure-better-auth.session_token=tok"}}));
    }
    // An exception from the transport does not leave probeSession; it becomes unreachable, like a
    // 500.
    ScriptedTransport down([](const ShareRequest&) -> ShareResponse { throw ShareError("transport: refused"); });
    EXPECT_EQ(ShareClient("https://share.test", down).probeSession("tok"), Check::unreachable);
}

TEST(ShareClient, ReadsTheCurrentAccount)
{
    // The email is blank once trimmed, so the name is used instead, trimmed from " Ada " to "Ada".
    auto named = answering(200, R"({"user":{"email":"  ","name":" Ada "}})");
    EXPECT_EQ(ShareClient("https://s.test", named).currentAccount("t"), "Ada");
    // An empty 200 means no account name, not an error.
    auto empty = answering(200, "");
    EXPECT_EQ(ShareClient("https://s.test", empty).currentAccount("t"), "");
    auto refused = answering(401, "expired");
    EXPECT_THAT([&] { (void)ShareClient("https://s.test", refused).currentAccount("t"); },
        ThrowsError<ShareError>(std::string(ShareClient::signInRefused)));
    // These two bytes cannot occur in UTF-8. They are spelled out as escapes, so the message stays
    // valid text.
    auto binary = answering(500, std::string("\xff\xfe", 2));
    EXPECT_THAT([&] { (void)ShareClient("https://s.test", binary).currentAccount("t"); }, ThrowsError<ShareError>("The share service could not take the request (HTTP 500): \\xFF\\xFE."));
}

TEST(ShareClient, ARefusalIsSaidInTheStudiosWordsAndCarriesItsStatus)
{
    struct Case {
        const char* label;
        int status;
        std::string body;
        std::string said;
    };
    // The status picks the wording, and only the last two cases quote the body. Of two lines the
    // first is kept and gets a full stop. The colour sequence is removed whole, not just its
    // escape byte, and "busy now." keeps the single full stop it already had.
    const Case cases[] = {
        {"expired sign-in", 401, "nope", std::string(ShareClient::signInRefused)},
        {"redirect", 302, "",
            "The share service answered with a redirect (HTTP 302), which the studio does not follow. Check the Ostrel URL."},
        {"server words", 500, "Internal error line one\nline two",
            "The share service could not take the request (HTTP 500): Internal error line one."},
        {"control characters", 503, "\x1b[31mbusy\x01\x02 now.",
            "The share service could not take the request (HTTP 503): busy now."},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.label);
        try {
            ShareClient::accept({item.status, item.body});
            // Reached only if accept did not throw; without this line such a case would pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const ShareError& error) {
            EXPECT_EQ(error.message(), item.said);
            EXPECT_EQ(error.status(), item.status);
            EXPECT_EQ(error.isExpiredLogin(), item.status == 401);
        }
    }
    // A 2xx status is accepted even with a body that reads like an error.
    EXPECT_NO_THROW(ShareClient::accept({204, "Internal"}));
}

TEST(ShareClient, KeepsOnlyTheFirstLineOfAnErrorPageCutToTheLimit)
{
    // The page is over 4 MiB, but its first line is short, so the message holds that line alone,
    // markup included.
    const std::string page = "<html><title>Bad Gateway</title>\n" + std::string(4 * 1024 * 1024, 'p');
    auto gateway = answering(502, page);
    EXPECT_THAT([&] { (void)ShareClient("https://s.test", gateway).shareVideo("t", "v", std::nullopt); },
        ThrowsError<ShareError>("The share service could not take the request (HTTP 502): <html><title>Bad Gateway</title>."));

    // One long line is cut on a character boundary ("é" is two bytes) and marked as cut.
    std::string accents = "x";
    for (int i = 0; i < 150; ++i)
        accents += "é";
    const std::string cut = ShareClient::errorLine(accents);
    // The text is one byte for x plus 150 times two, 301 in all. A cut after 200 bytes would split
    // the hundredth "é", so 199 stay: x and 99 whole characters.
    EXPECT_EQ(cut, "x" + accents.substr(1, 198) + "…");
    // The mark comes on top of the limit, and it is counted in bytes: "…" takes three in UTF-8.
    EXPECT_LE(cut.size(), ShareClient::errorLineLimit + std::string("…").size());
    EXPECT_EQ(ShareClient::errorLine("short\r\nsecond"), "short");
}

TEST(ShareClient, ExchangesADesktopTokenWithoutACookie)
{
    auto good = answering(200, R"({"token":"session-1","user":{"email":"ada@example.org"}})");
    EXPECT_EQ(ShareClient("https://s.test", good).exchange("desk"), (ShareClient::Exchanged {"session-1", "ada@example.org"}));
    const auto sent = good.requests().at(0);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.url, "https://s.test/api/auth/desktop-exchange");
    // No Cookie is sent, since the session token is what this call is there to obtain.
    EXPECT_EQ(sent.headers, (std::map<std::string, std::string> {{"Content-Type", "application/json"}}));
    EXPECT_EQ(sent.body, R"({"token":"desk"})");

    // A 200 with an empty token is an error, so a caller cannot end up storing a blank session.
    auto emptyToken = answering(200, R"({"token":""})");
    EXPECT_THAT([&] { (void)ShareClient("https://s.test", emptyToken).exchange("d"); },
        ThrowsError<ShareError>("json: expected a token"));
    auto array = answering(200, "[1]");
    EXPECT_THAT([&] { (void)ShareClient("https://s.test", array).exchange("d"); },
        ThrowsError<ShareError>("json: expected an object"));
}

TEST(ShareClient, SharesAVideoAndKeepsAnEmailErrorOnlyForARecipient)
{
    auto transport = answering(200, R"({"shareLink":"https://s.test/v/1","emailError":"  mailbox full "})");
    const ShareClient client("https://s.test", transport);
    // The transport reports an email error on both calls. Without a recipient it is dropped; with
    // one, below, it is trimmed and kept.
    EXPECT_EQ(client.shareVideo("t", "v1", std::nullopt), (ShareClient::Shared {"https://s.test/v/1", std::nullopt}));
    // Parsed JSON is compared so that key order does not matter. With no recipient there is no
    // email key, not even a null one.
    EXPECT_EQ(nlohmann::json::parse(*transport.requests().at(0).body), (nlohmann::json {{"videoId", "v1"}}));
    EXPECT_EQ(client.shareVideo("t", "v1", "a@b"), (ShareClient::Shared {"https://s.test/v/1", "mailbox full"}));

    auto blankError = answering(200, R"({"shareLink":"L","emailError":"   "})");
    EXPECT_EQ(ShareClient("https://s.test", blankError).shareVideo("t", "v", "a@b").emailError, std::nullopt);
    // An empty link fails the call despite the 200, as a share without a link is of no use to the
    // caller.
    auto noLink = answering(200, R"({"shareLink":""})");
    EXPECT_THAT([&] { (void)ShareClient("https://s.test", noLink).shareVideo("t", "v", std::nullopt); },
        ThrowsError<ShareError>("json: expected a share link"));
}

TEST(ShareClient, RevokesWithADeleteAndAcceptsAnEmptyAnswer)
{
    auto transport = answering(204, "");
    ShareClient("http://127.0.0.1:9", transport).revokeVideo("t", "v1");
    const auto sent = transport.requests().at(0);
    EXPECT_EQ(sent.method, "DELETE");
    EXPECT_EQ(sent.url, "http://127.0.0.1:9/api/share");
    // The base is plain http, so the cookie goes without the __Secure- prefix, which browsers
    // reserve for secure origins.
    EXPECT_EQ(sent.headers.at("Cookie"), "better-auth.session_token=t");
    EXPECT_EQ(sent.body, R"({"videoId":"v1"})");
}

TEST(ShareClient, StoresAPosterFrameOrAbortsWhatItAnnounced)
{
    auto none = answering(200, "{}");
    // An empty image returns before the first request.
    EXPECT_EQ(ShareClient("https://s.test", none).uploadThumbnail(std::string(), "c"), std::nullopt);
    EXPECT_TRUE(none.requests().empty());

    // Without a key there is nothing an abort could name, so the sequence ends after the
    // announcement. The caller sees nullopt, not an exception.
    auto noKey = answering(200, R"({"presignedUrl":"https://up.test/p","videoUrl":"https://m.test/p"})");
    EXPECT_EQ(ShareClient("https://s.test", noKey).uploadThumbnail(std::string("jpeg"), "c"), std::nullopt);
    EXPECT_THAT(testing::calls(noKey.requests()), ::testing::ElementsAre("POST /api/upload"));

    // Here the key is known when the PUT is refused, so the client aborts it. The failure still
    // comes back as nullopt, which lets an upload go on without its poster.
    ScriptedTransport refusedPut([](const ShareRequest& request) {
        if (request.method == "PUT")
            return ShareResponse {403, "no"};
        return ShareResponse {200, R"({"presignedUrl":"https://up.test/p","videoUrl":"https://m.test/p","key":"k"})"};
    });
    EXPECT_EQ(ShareClient("https://s.test", refusedPut).uploadThumbnail(std::string("jpeg"), "c"), std::nullopt);
    const auto sent = refusedPut.requests();
    EXPECT_THAT(testing::calls(sent), ::testing::ElementsAre("POST /api/upload", "PUT /p", "POST /api/upload/abort"));
    // The size is that of the image bytes: "jpeg" has four.
    EXPECT_EQ(nlohmann::json::parse(*sent[0].body),
        (nlohmann::json {{"contentType", "image/jpeg"}, {"filename", "poster.jpg"}, {"size", 4}}));
    EXPECT_EQ(sent[1].headers, (std::map<std::string, std::string> {{"Content-Type", "image/jpeg"}, {"Content-Length", "4"}}));
    EXPECT_EQ(sent[2].body, R"({"key":"k"})");
}

} // namespace
} // namespace ostrel
