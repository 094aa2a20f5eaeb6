/*
 * Follows a browser sign-in from the page address to a stored session. ShareDesk makes the state
 * and reads the callback, SignInLink holds the one sign-in in progress and decides which callback
 * completes it, and remember trades the accepted token for a session and resumes the uploads. A
 * FakeClock moves time by hand, and numbered states tell one begin from the next.
 */
#include "Share/SignInLink.hpp"

#include "Share/FakeShareService.hpp"
#include "Share/ShareDeskSignIn.hpp"
#include "Support/FakeClock.hpp"

#include "ShareFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace ostrel {
namespace {

using testing::calls;
using testing::signIn;
using testing::testPaths;
using namespace std::chrono_literals;

TEST(ShareDeskSignIn, MakesAFreshStateAndTheSignInPage)
{
    const auto first = ShareDesk::authState();
    ASSERT_TRUE(first);
    EXPECT_TRUE(std::regex_match(*first, std::regex("[0-9a-f]{32}")));
    EXPECT_NE(first, ShareDesk::authState());

    // Spaces and trailing slashes are both dropped before the path is added, so no double slash
    // appears.
    EXPECT_EQ(ShareDesk::loginURL("  https://s.test//  ", "abc"), "https://s.test/auth/desktop-login?state=abc");
    EXPECT_EQ(ShareDesk::loginURL("   ", "abc"), std::nullopt);
}

TEST(ShareDeskSignIn, ReadsTheTokenOfACallbackWithTheExpectedState)
{
    // The query is read strictly. A pair splits at its first "=", so "token=a=b=" gives "a=b=",
    // and an empty token is passed over for a later one. An empty pair, from "&&" or a final "&",
    // refuses the whole link. The state is compared undecoded: "%53" is not taken as "S".
    const struct {
        const char* url;
        std::optional<std::string> token;
    } cases[] = {
        {"ostrel://auth?token=T&state=S", "T"},
        {"ostrel://auth?state=S&token=T", "T"},
        {"ostrel://auth?state=S&token=T&extra=1", "T"},
        {"ostrel://auth?token=a=b=&state=S", "a=b="},
        {"ostrel://auth?token=&token=later&state=S", "later"},
        {"ostrel://auth?token=T&state=S&", std::nullopt},
        {"ostrel://auth?token=T&&state=S", std::nullopt},
        {"OSTREL://auth?token=T&state=S", std::nullopt},
        {"ostrel://auth?token=T&state=%53", std::nullopt},
        {"ostrel://auth?token=T&state=other", std::nullopt},
        {"ostrel://auth?state=S", std::nullopt},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.url);
        EXPECT_EQ(ShareDesk::authToken(entry.url, "S"), entry.token);
    }
}

TEST(SignInLink, AcceptsOneCallbackOfTheLatestSignInWithinTenMinutes)
{
    FakeClock clock;
    int made = 0;
    SignInLink link(&clock, [&made] { return std::optional<std::string>("state" + std::to_string(++made)); });
    EXPECT_EQ(link.accept("ostrel://auth?token=T&state=state1"), std::nullopt);

    EXPECT_EQ(link.begin("https://s.test"), "https://s.test/auth/desktop-login?state=state1");
    // A second begin replaces the first, so state1 is refused from here on.
    EXPECT_EQ(link.begin("https://s.test/"), "https://s.test/auth/desktop-login?state=state2");
    EXPECT_EQ(link.accept("ostrel://auth?token=T&state=state1"), std::nullopt);
    EXPECT_EQ(link.accept("ostrel://auth?token=T&state=forged"), std::nullopt);
    // The limit is inclusive: exactly 600 s passes, and the later 600.5 s does not.
    clock.advance(600s);
    EXPECT_EQ(link.accept("ostrel://auth?token=T&state=state2"), (SignInLink::Accepted {"https://s.test/", "T"}));
    // Accepting a callback ends the sign-in, so the same link fails the second time.
    EXPECT_EQ(link.accept("ostrel://auth?token=T&state=state2"), std::nullopt);

    (void)link.begin("https://s.test");
    clock.advance(600500ms);
    EXPECT_EQ(link.accept("ostrel://auth?token=T&state=state3"), std::nullopt);
    EXPECT_EQ(link.accept("ostrel://auth?token=T&state=state3"), std::nullopt);
    EXPECT_EQ(link.begin("   "), std::nullopt);
}

TEST(SignInLink, RefusesALinkTooLongOrHoldingControlCharactersWithItsReasonAndKeepsTheSignIn)
{
    const std::string tooLong = "That sign-in link is longer than 4,096 bytes, so it was not read. Sign in again.";
    const std::string control = "That sign-in link holds control characters, so it was not read. Sign in again.";
    const std::string head = "ostrel://auth?state=state1&token=";
    // The head is 33 bytes, so under the 4,096-byte limit 4,063 letters still fit and one more is
    // refused. The nul case passes its length, or the string would end at the nul. A percent code
    // is refused only when it is complete and decodes to a control character: "%0a" and "%7F" do,
    // "%20" and a final "%0" do not.
    const struct {
        const char* label;
        std::string url;
        std::optional<std::string> fault;
    } cases[] = {
        {"plain", head + "T", std::nullopt},
        {"at the limit", head + std::string(SignInLink::longestLink - head.size(), 'a'), std::nullopt},
        {"one over", head + std::string(SignInLink::longestLink - head.size() + 1, 'a'), tooLong},
        {"a line feed", head + "T\nX", control},
        {"a nul", head + std::string("T\0X", 3), control},
        {"an escape", head + "T\x1b[2J", control},
        {"a delete", head + "T\x7f", control},
        {"an encoded line feed", head + "T%0aX", control},
        {"an encoded delete", head + "T%7F", control},
        {"an encoded space", head + "T%20X", std::nullopt},
        {"a bare percent at the end", head + "T%0", std::nullopt},
        {"utf-8", head + "T\u00E9", std::nullopt},
    };
    FakeClock clock;
    SignInLink link(&clock, [] { return std::optional<std::string>("state1"); });
    (void)link.begin("https://s.test");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(SignInLink::fault(c.url), c.fault);
        // Links without a fault are not passed to accept here, because one would use up the
        // sign-in that the last check needs.
        if (c.fault) {
            EXPECT_EQ(link.accept(c.url), std::nullopt);
        }
    }
    // A refused link leaves the sign-in in progress to the right one.
    EXPECT_EQ(link.accept(head + "T"), (SignInLink::Accepted {"https://s.test", "T"}));
}

TEST(SignInLink, RemembersTheSignInAndWakesTheUploads)
{
    FakeShareService service;
    int resumed = 0;
    const auto resume = [&resumed](const LegacyPaths&) { ++resumed; };

    EXPECT_EQ(SignInLink::remember({"https://s.test", "desk"}, testPaths(), service, FileManager::standard(), resume),
        "Signed in as ada@example.org.");
    EXPECT_EQ(resumed, 1);
    EXPECT_THAT(calls(service.requests()), ::testing::ElementsAre("POST /api/auth/desktop-exchange", "GET /api/auth/get-session"));

    EXPECT_EQ(SignInLink::remember({"https://s.test", "desk"}, testPaths(), service, FileManager::standard(), resume),
        "Signed in as ada@example.org.");
    // The first sign-in made two requests, so the repeat with the same desktop token added just
    // one.
    EXPECT_EQ(calls(service.requests()).size(), 3U);

    FakeShareService refusing;
    refusing.fail({.method = "POST", .path = "/api/auth/desktop-exchange", .status = 401, .body = "unknown token"});
    // Signs out first, so that the session saved above cannot make signedIn true after the
    // refusal.
    EXPECT_EQ(ShareDesk::signOut(testPaths(), FileManager::standard()), std::nullopt);
    EXPECT_EQ(SignInLink::remember({"https://s.test", "other"}, testPaths(), refusing, FileManager::standard(), resume),
        ShareClient::signInRefused);
    // Still 2: the refused sign-in did not wake the uploads.
    EXPECT_EQ(resumed, 2);
    EXPECT_FALSE(ShareDesk::signedIn(testPaths(), FileManager::standard()));

    // With no account name to show, the message falls back to the base exactly as given, spaces
    // included.
    refusing.setAccount("");
    EXPECT_EQ(SignInLink::remember({" https://s.test ", "third"}, testPaths(), refusing, FileManager::standard(), resume),
        "Signed in to  https://s.test .");
}

} // namespace
} // namespace ostrel
