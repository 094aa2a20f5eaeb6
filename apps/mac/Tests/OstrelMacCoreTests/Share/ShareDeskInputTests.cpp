/*
 * Checks the cleaning and refusing of what a user types or a service returns before a share
 * starts: base address, email, session token and account. These are calls on text or JSON alone,
 * with no file or network, so each case is an input beside its exact result. Refusals are compared
 * by their full sentence, because users read it.
 */
#include "Share/ShareDeskInput.hpp"

#include "Share/ShareError.hpp"

#include "ErrorMatchers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using testing::ThrowsError;

TEST(ShareDeskInput, TrimsOnlyTrailingSlashes)
{
    EXPECT_EQ(ShareDesk::trimSlash("https://x.test//"), "https://x.test");
    // The trailing space shields the slash: whitespace is not trimmed here, so a caller that wants
    // both gone must trim first.
    EXPECT_EQ(ShareDesk::trimSlash("https://x.test/ "), "https://x.test/ ");
    EXPECT_EQ(ShareDesk::trimSlash("///"), "");
}

TEST(ShareDeskInput, SignInIsReadyOnlyForAnAddressATokenMayTravelTo)
{
    const struct {
        const char* base;
        bool ready;
        const char* help;
    } cases[] = {
        {"   ", false, "Enter the base URL first."},
        {"  https://share.example.com/  ", true, "Sign this Mac in"},
        {"http://127.0.0.1:8123", true, "Sign this Mac in"},
        {"http://localhost", true, "Sign this Mac in"},
        {"http://example.test", false, "Enter an https:// address."},
        {"ftp://share.example.com", false, "Enter an https:// address."},
        {"share.example.com", false, "Enter an https:// address."},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.base);
        EXPECT_EQ(ShareDesk::signInReady(entry.base), entry.ready);
        EXPECT_EQ(ShareDesk::signInHelp(entry.base), entry.help);
    }
}

TEST(ShareDeskInput, ChecksTheBaseAndTheRecipient)
{
    // Whitespace goes but the trailing slash stays; removing that is trimSlash's work.
    EXPECT_EQ(ShareDesk::requiredBase("  https://x.test/ "), "https://x.test/");
    EXPECT_THAT([] { (void)ShareDesk::requiredBase(" \n"); }, ThrowsError<ShareError>("a Ostrel base URL is required"));

    EXPECT_EQ(ShareDesk::requireEmail("  Ada.L@Example.org "), "Ada.L@Example.org");
    EXPECT_EQ(ShareDesk::requireEmail("a@b"), "a@b");
    // An @ needs text on both sides. The last entry has that form and is still refused, as a
    // placeholder.
    for (const char* refused : {"", "  ", "no-at-sign", "@start", "end@", "YOU@example.com"}) {
        SCOPED_TRACE(refused);
        EXPECT_THAT([&] { (void)ShareDesk::requireEmail(refused); },
            ThrowsError<ShareError>("Enter an email address. Ostrel will not send the share to a placeholder."));
    }
    // For the optional form a blank means no recipient, where requireEmail would throw.
    EXPECT_EQ(ShareDesk::optionalEmail(std::nullopt), std::nullopt);
    EXPECT_EQ(ShareDesk::optionalEmail("   "), std::nullopt);
    EXPECT_EQ(ShareDesk::optionalEmail(" x@y "), "x@y");
}

TEST(ShareDeskInput, BringsAURLSafeSignatureToPaddedStandardBase64)
{
    // 32 bytes make 43 base64 characters without padding, or 44 with one "=". Only a part of that
    // length after the dot is rewritten, with "-" to "+", "_" to "/" and the padding added. A
    // token already in standard form, without a dot or with a short second part comes back
    // unchanged.
    const std::string urlSafe43 = "abc-def_ghij-klmn_opqr-stuv_wxyz-0123_45678";
    const std::string standard44 = "abc+def/ghij+klmn/opqr+stuv/wxyz+0123/45678=";
    ASSERT_EQ(urlSafe43.size(), 43U);
    EXPECT_EQ(ShareDesk::canonicalSessionToken("id." + urlSafe43), "id." + standard44);
    EXPECT_EQ(ShareDesk::canonicalSessionToken("id." + standard44), "id." + standard44);
    EXPECT_EQ(ShareDesk::canonicalSessionToken("no-dot-here"), "no-dot-here");
    EXPECT_EQ(ShareDesk::canonicalSessionToken("id.short-_"), "id.short-_");
}

TEST(ShareDeskInput, FormsTheSessionCookieWithItsSecureNameOverHTTPS)
{
    // Only unreserved characters stay bare. The é is encoded byte by byte from UTF-8, giving
    // %C3%A9.
    EXPECT_EQ(ShareDesk::cookieValue("a+b/c=d-._~é"), "a%2Bb%2Fc%3Dd-._~%C3%A9");
    // The scheme is recognised after trimming and in any case. Over https the name gains the
    // __Secure- prefix, which plain http cannot use.
    EXPECT_EQ(ShareDesk::sessionCookie("  HTTPS://share.test ", "t+1"), "__Secure-better-auth.session_token=t%2B1");
    EXPECT_EQ(ShareDesk::sessionCookie("http://127.0.0.1:9", "t"), "better-auth.session_token=t");
}

TEST(ShareDeskInput, ReadsTheAccountLabelAndTheLegacyKey)
{
    const auto label = [](const char* text) {
        const auto value = nlohmann::json::parse(text);
        return ShareDesk::accountLabel(&value);
    };
    // A usable email comes before the name, both trimmed. Wrong types, a non-object and a null
    // pointer all give an empty label.
    EXPECT_EQ(label(R"({"email":"  ada@example.org ","name":"Ada"})"), "ada@example.org");
    EXPECT_EQ(label(R"({"email":"  ","name":"  Ada "})"), "Ada");
    EXPECT_EQ(label(R"({"email":3})"), "");
    EXPECT_EQ(label(R"(["ada@example.org"])"), "");
    EXPECT_EQ(ShareDesk::accountLabel(nullptr), "");
    // The legacy key is the SHA-256 of the token in hex, here that of "abc", so the token itself
    // never shows in it.
    EXPECT_EQ(ShareDesk::legacySessionAccount("abc"),
        "session:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
} // namespace ostrel
