/*
 * Checks the saved sign-in, a small JSON file that holds base, desktop token, session token and
 * account. The functions read that file afresh, so tests set the state by writing it and judge the
 * result by reading it back. Calls that ask the service must allow for the file changing while the
 * request is under way: a request hook signs in again at that moment, and the newer session has to
 * survive. Only a refusal by the service ends a session; network trouble does not.
 */
#include "Share/ShareDeskSession.hpp"

#include "Share/FakeShareService.hpp"
#include "Share/ShareError.hpp"
#include "Support/FakeFileManager.hpp"

#include "ErrorMatchers.hpp"
#include "ShareFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ostrel {
namespace {

using testing::signIn;
using testing::testPaths;
using testing::ThrowsError;
namespace fs = std::filesystem;

// Returns the raw text rather than parsed JSON, so key order, spacing and slash escapes are part
// of the check.
std::string sessionText()
{
    return testing::readText(ShareDesk::sessionFile(testPaths()));
}

TEST(ShareDeskSession, WritesTheSessionCompactSortedWithEscapedSlashesAndOwnerOnly)
{
    ::umask(022);
    // Under the umask set above a new file would normally be readable by others. The owner-only
    // modes checked below must therefore come from the code that writes the session.
    signIn("https://share.test/base//", "desk", "tok", "  Ada@Example.org  ");

    EXPECT_EQ(sessionText(),
        R"({"account":"Ada@Example.org","base":"https:\/\/share.test\/base","desktop_token":"desk","token":"tok"})");
    EXPECT_EQ(fs::status(ShareDesk::sessionFile(testPaths())).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(testPaths().dotOstrel()).permissions(), fs::perms::owner_all);

    // A blank account leaves the key out altogether instead of storing an empty text.
    signIn("https://share.test", "desk", "tok", "   ");
    EXPECT_EQ(sessionText(), R"({"base":"https:\/\/share.test","desktop_token":"desk","token":"tok"})");
}

TEST(ShareDeskSession, ReadsOnlyAFileWithTheThreeTextsAndLeavesOthersAlone)
{
    const auto file = ShareDesk::sessionFile(testPaths());
    // The account is optional: a value of the wrong type reads as empty and does not spoil the
    // session.
    testing::writeText(file, R"({"base":"https://s.test","desktop_token":"d","token":"t","account":7})");
    EXPECT_EQ(ShareDesk::readSessionUnlocked(testPaths(), FileManager::standard()),
        (ShareDesk::SavedSession {"https://s.test", "d", "t", ""}));
    EXPECT_EQ(ShareDesk::signedBase(testPaths(), FileManager::standard()), "https://s.test");

    // An incomplete session counts as signed out, but reading must not delete or rewrite the file.
    const std::string withoutDesktopToken = R"({"base":"https://s.test","token":"t"})";
    testing::writeText(file, withoutDesktopToken);
    EXPECT_FALSE(ShareDesk::signedIn(testPaths(), FileManager::standard()));
    EXPECT_EQ(testing::readText(file), withoutDesktopToken);

    // An empty token is as bad as a missing one, so there is no base and no account key. The label
    // needs only the account text and is still found.
    testing::writeText(file, R"({"base":"https://s.test","desktop_token":"d","token":"","account":"Ada"})");
    EXPECT_EQ(ShareDesk::signedBase(testPaths(), FileManager::standard()), std::nullopt);
    EXPECT_EQ(ShareDesk::accountKey(testPaths(), FileManager::standard()), std::nullopt);
    EXPECT_EQ(ShareDesk::accountLabel(testPaths(), FileManager::standard()), "Ada");
}

TEST(ShareDeskSession, FindsTheCachedDesktopTokenOnlyForTheSameBase)
{
    signIn("https://s.test/", "desk", "tok");
    // Bases are compared after trailing slashes are trimmed, and otherwise character by character.
    // A capital in the host or a leading space makes it another base, so the token is not handed
    // out.
    EXPECT_EQ(ShareDesk::cachedDesktopToken("https://s.test//", testPaths(), FileManager::standard()), "desk");
    EXPECT_EQ(ShareDesk::cachedDesktopToken("https://S.test", testPaths(), FileManager::standard()), std::nullopt);
    EXPECT_EQ(ShareDesk::cachedDesktopToken(" https://s.test", testPaths(), FileManager::standard()), std::nullopt);
    EXPECT_EQ(ShareDesk::accountKey(testPaths(), FileManager::standard()), "ada@example.org");
}

TEST(ShareDeskSession, ReconcileSignsOutOnlyWhenTheServiceRefusesThatSameSession)
{
    FakeShareService service;
    signIn("https://s.test", "desk", "tok");
    // A request that got no answer proves nothing about the session, so the saved login stays.
    service.fail({.method = "GET", .path = "/api/auth/get-session", .transportError = "down"});
    EXPECT_TRUE(ShareDesk::reconcileSavedLogin(testPaths(), service, FileManager::standard()));

    // The transport failure above served one request, so this call reaches the refusal and the
    // file is removed.
    service.rejectSession("tok");
    EXPECT_FALSE(ShareDesk::reconcileSavedLogin(testPaths(), service, FileManager::standard()));
    EXPECT_FALSE(fs::exists(ShareDesk::sessionFile(testPaths())));

    signIn("https://s.test", "desk", "tok");
    // The hook replaces the session while "tok" is being checked. The refusal then concerns a
    // token no longer saved, and "fresh" must be kept.
    service.onRequest([](const ShareRequest&) { signIn("https://s.test", "desk2", "fresh"); });
    EXPECT_TRUE(ShareDesk::reconcileSavedLogin(testPaths(), service, FileManager::standard()));
    EXPECT_EQ(ShareDesk::readSessionUnlocked(testPaths(), FileManager::standard())->token, "fresh");
}

TEST(ShareDeskSession, SignOutThatCannotRemoveTheFileSaysSoAndStaysSignedIn)
{
    signIn("https://s.test", "desk", "tok");
    FakeFileManager files;
    // With -1 the removal goes on failing until clearFailures, which covers both the sign-out and
    // the reconcile below.
    files.fail(FileOperation::remove, "share-session.json", /*times=*/-1);
    ::testing::internal::CaptureStderr();
    // signOut reports failure as a returned sentence, and nullopt means signed out. A caller that
    // drops the result would miss that the tokens remain.
    EXPECT_EQ(ShareDesk::signOut(testPaths(), files), "Could not sign out. share-session.json in "
            + testPaths().dotOstrel().string() + " could not be used: Input/output error.");
    FakeShareService service;
    service.rejectSession("tok");
    // The answer follows the file and not the service: refused or not, a session that could not be
    // removed still counts as signed in.
    EXPECT_TRUE(ShareDesk::reconcileSavedLogin(testPaths(), service, files)) << "a refused session that stays";
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ShareDesk::signedIn(testPaths(), files)) << "the tokens are still on disk";
    EXPECT_THAT(logged, ::testing::HasSubstr("could not sign out: the share session file stays"));
    EXPECT_THAT(logged, ::testing::HasSubstr(ShareDesk::sessionFile(testPaths()).string()));
    EXPECT_THAT(logged, ::testing::HasSubstr("could not remove the share session the service refused"));
    // In the session file the token is followed by a quote, so this pattern would catch file
    // contents copied into the log.
    EXPECT_THAT(logged, ::testing::Not(::testing::HasSubstr("tok\"")));

    files.clearFailures();
    EXPECT_EQ(ShareDesk::signOut(testPaths(), files), std::nullopt);
    EXPECT_FALSE(fs::exists(ShareDesk::sessionFile(testPaths())));
    EXPECT_EQ(ShareDesk::signOut(testPaths(), files), std::nullopt) << "nothing to remove is signed out";
}

TEST(ShareDeskSession, RequiresALiveSessionWithItsTwoSentences)
{
    FakeShareService service;
    EXPECT_THAT([&] { ShareDesk::requireLiveSession(testPaths(), service, FileManager::standard()); },
        ThrowsError<ShareError>("The server rejected that sign-in. Sign in again."));
    // Without a saved session there is nothing to confirm, so the refusal comes before any
    // request.
    EXPECT_TRUE(service.requests().empty());

    signIn("https://s.test", "desk", "tok");
    ShareDesk::requireLiveSession(testPaths(), service, FileManager::standard());
    // A 503 is no verdict on the session. The sentence differs from that of a refusal, and the
    // login stays saved.
    service.fail({.method = "GET", .path = "/api/auth/get-session", .status = 503});
    EXPECT_THAT([&] { ShareDesk::requireLiveSession(testPaths(), service, FileManager::standard()); },
        ThrowsError<ShareError>("Could not confirm the sign-in. Sign in again."));
    EXPECT_TRUE(ShareDesk::signedIn(testPaths(), FileManager::standard()));
}

TEST(ShareDeskSession, EnsureAccountWritesTheAnswerOnlyIntoTheSameSession)
{
    FakeShareService service;
    // The empty account makes ensureAccount ask the service and save what it answers.
    signIn("https://s.test", "desk", "tok", "");
    EXPECT_EQ(ShareDesk::ensureAccount(testPaths(), service, FileManager::standard()), "ada@example.org");
    EXPECT_EQ(ShareDesk::accountLabel(testPaths(), FileManager::standard()), "ada@example.org");

    signIn("https://s.test", "desk", "tok", "");
    // Another user signs in during the request. Writing the answer for "tok" into that session
    // would label Bob's login as Ada's, so the account of the new session is returned instead, in
    // lower case.
    service.onRequest([](const ShareRequest&) { signIn("https://s.test", "other", "tok2", "Bob@Example.org"); });
    EXPECT_EQ(ShareDesk::ensureAccount(testPaths(), service, FileManager::standard()), "bob@example.org");
    EXPECT_EQ(ShareDesk::readSessionUnlocked(testPaths(), FileManager::standard())->token, "tok2");
}

TEST(ShareDeskSession, RemembersALoginByExchangeAndProbe)
{
    FakeShareService service;
    EXPECT_THAT([&] { ShareDesk::rememberLogin("https://s.test", "  ", testPaths(), service, FileManager::standard(), true); },
        ThrowsError<ShareError>("a desktop token is required"));

    // The desktop token is first exchanged for a session token, and that one is then probed for
    // the account. The slash and the spaces are trimmed before saving.
    ShareDesk::rememberLogin("https://s.test/", " desk ", testPaths(), service, FileManager::standard(), true);
    EXPECT_THAT(testing::calls(service.requests()), ::testing::ElementsAre("POST /api/auth/desktop-exchange", "GET /api/auth/get-session"));
    EXPECT_EQ(ShareDesk::readSessionUnlocked(testPaths(), FileManager::standard()),
        (ShareDesk::SavedSession {"https://s.test", "desk", FakeShareService::sessionFor("desk"), "ada@example.org"}));

    const auto before = service.requests().size();
    // With false as the last argument, a base and desktop token that are already saved cost no
    // request.
    ShareDesk::rememberLogin("https://s.test", "desk", testPaths(), service, FileManager::standard(), false);
    EXPECT_EQ(service.requests().size(), before);

    FakeShareService refusing;
    // The exchange for "new" succeeds, but the session it yields is refused. The earlier login
    // must outlive the failed attempt, which is why the desktop token is still "desk".
    refusing.rejectSession(FakeShareService::sessionFor("new"));
    EXPECT_THAT([&] { ShareDesk::rememberLogin("https://s.test", "new", testPaths(), refusing, FileManager::standard(), true); },
        ThrowsError<ShareError>("The server rejected that sign-in. Sign in again."));
    EXPECT_EQ(ShareDesk::readSessionUnlocked(testPaths(), FileManager::standard())->desktopToken, "desk");
}

TEST(ShareDeskSession, MovesRowsOfTheLegacyKeyToTheAccountAndLeavesOthersUnwritten)
{
    signIn("https://s.test", "desk", "tok", "Ada@Example.org");
    auto legacy = testing::queuedJob("a", "/p");
    // This row is filed under the hash of the session token. Adopting the account moves it to the
    // lower-case email, a key that outlives a change of token.
    legacy.account = ShareDesk::legacySessionAccount("tok");
    testing::writeQueue({legacy});
    ShareDesk::adoptKnownAccount(testPaths(), FileManager::standard());
    EXPECT_EQ(testing::readQueue().at(0).account, "ada@example.org");

    // Nothing is left to move on this second run, so the queue must not be written at all; the
    // counting file manager shows that.
    FakeFileManager files;
    ShareDesk::adoptKnownAccount(testPaths(), files);
    EXPECT_EQ(files.calls(FileOperation::write), 0);
}

} // namespace
} // namespace ostrel
