/*
 * Checks sharing and revoking a video that is already on the service. Both calls reuse the saved
 * session when the desktop token is blank; sharing with another token makes a new login and saves
 * it. They differ on a refused login: sharing forgets it and posts an account notice, while
 * revoking passes the error on and leaves the session saved.
 */
#include "Share/ShareDeskVideos.hpp"

#include "Share/FakeShareService.hpp"
#include "Share/ShareConstants.hpp"
#include "Share/ShareError.hpp"
#include "Share/ShareNotices.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/NotificationCenter.hpp"

#include "ErrorMatchers.hpp"
#include "ShareFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::calls;
using testing::signIn;
using testing::testPaths;
using testing::ThrowsError;
using ::testing::ElementsAre;

class ShareDeskVideos : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The center delivers through the fake main executor, so the count moves only when a test
        // drains it.
        m_center = NotificationCenter::make(m_main);
        m_center->addObserver(std::string(ShareConstants::accountNotification), [this](const Notification&) { ++m_accountNotices; });
        ShareNotices::useCenter(m_center);
    }
    // ShareNotices holds the center beyond one test, and the observer captures this fixture.
    // Detaching it keeps later notices from reaching a destroyed object.
    void TearDown() override { ShareNotices::useCenter(nullptr); }

    // Declared before the center that is built on it, so it is destroyed after it.
    FakeMainExecutor m_main;
    std::shared_ptr<NotificationCenter> m_center;
    int m_accountNotices = 0;
};

TEST_F(ShareDeskVideos, ReusesTheSavedSessionOfTheSameSignInAndReplacesAnother)
{
    FakeShareService service;
    signIn("https://s.test/", "desk", "tok");
    // The bases differ only by a slash and the blank desktop token stands for the saved one, so no
    // exchange is needed.
    const auto shared = ShareDesk::shareExisting("v1", "https://s.test", "", " bob@example.org ", testPaths(), service,
        FileManager::standard());
    EXPECT_EQ(shared.link, "https://share.test/v/v1");
    EXPECT_THAT(calls(service.requests()), ElementsAre("POST /api/share"));

    (void)ShareDesk::shareExisting("v1", "https://s.test", "other", std::nullopt, testPaths(), service, FileManager::standard());
    // The list grows over both calls: "other" does not match the saved "desk", which brings the
    // exchange, and its session replaces the old one.
    EXPECT_THAT(calls(service.requests()), ElementsAre("POST /api/share", "POST /api/auth/desktop-exchange", "POST /api/share"));
    EXPECT_EQ(ShareDesk::readSessionUnlocked(testPaths(), FileManager::standard())->token, FakeShareService::sessionFor("other"));
}

TEST_F(ShareDeskVideos, ForgetsAnExpiredLoginOnlyWhileItIsTheOneThatWasRefused)
{
    FakeShareService service;
    signIn("https://s.test", "desk", "tok");
    service.rejectSession("tok");
    EXPECT_THAT([&] { (void)ShareDesk::shareExisting("v1", "https://s.test", "", std::nullopt, testPaths(), service, FileManager::standard()); },
        ThrowsError<ShareError>("The saved login expired. Sign in again before sharing."));
    EXPECT_FALSE(ShareDesk::signedIn(testPaths(), FileManager::standard()));
    m_main.drain();
    EXPECT_EQ(m_accountNotices, 1);

    signIn("https://s.test", "desk", "tok");
    // Only the session token changes here, from "tok" to "newer", with the same base and desktop
    // token. That is enough to make it another login: the refusal of "tok" is still reported, but
    // "newer" stays.
    service.onRequest([](const ShareRequest&) { signIn("https://s.test", "desk", "newer"); });
    EXPECT_THAT([&] { (void)ShareDesk::shareExisting("v1", "https://s.test", "", std::nullopt, testPaths(), service, FileManager::standard()); },
        ThrowsError<ShareError>("The saved login expired. Sign in again before sharing."));
    EXPECT_EQ(ShareDesk::readSessionUnlocked(testPaths(), FileManager::standard())->token, "newer");
    m_main.drain();
    // This half adds one notice to the count, although the saved session was kept.
    EXPECT_EQ(m_accountNotices, 2);
}

TEST_F(ShareDeskVideos, RevokeHandsAnExpiredLoginOnUnchanged)
{
    FakeShareService service;
    // Blank means the saved login, and with none saved there is no token to use.
    EXPECT_THAT([&] { ShareDesk::revoke("v1", "https://s.test", "  ", testPaths(), service, FileManager::standard()); },
        ThrowsError<ShareError>("a desktop token is required"));
    signIn("https://s.test", "desk", "tok");
    ShareDesk::revoke("v1", "https://s.test", "", testPaths(), service, FileManager::standard());
    EXPECT_THAT(calls(service.requests()), ElementsAre("DELETE /api/share"));
    service.rejectSession("tok");
    // The error is the client's own sentence, not the one about an expired saved login, and the
    // session survives for the caller to deal with.
    EXPECT_THAT([&] { ShareDesk::revoke("v1", "https://s.test", "", testPaths(), service, FileManager::standard()); },
        ThrowsError<ShareError>(std::string(ShareClient::signInRefused)));
    EXPECT_TRUE(ShareDesk::signedIn(testPaths(), FileManager::standard()));
}

} // namespace
} // namespace ostrel
