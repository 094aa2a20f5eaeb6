/*
 * Checks the sharing of one take, from upload to link, against a fake service. Each share works
 * through a row in the queue file: a new take gets its own row and is uploaded by the caller at
 * once, while a take that already has a row joins it, returns its link or sends the mail it still
 * owes. The tests therefore set up queue rows, call share, and look at the rows and at the order
 * of requests. The upload gates are shared by the whole process, so marks made by a test have to
 * be cleared.
 */
#include "Share/ShareClient.hpp"
#include "Share/ShareDeskTake.hpp"

#include "Share/FakeShareService.hpp"
#include "Share/ShareError.hpp"
#include "Share/UploadGates.hpp"

#include "ErrorMatchers.hpp"
#include "ShareFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::calls;
using testing::queuedJob;
using testing::readQueue;
using testing::requestPath;
using testing::signIn;
using testing::testPaths;
using testing::ThrowsError;
using testing::writeQueue;
using ::testing::ElementsAre;

const std::string base = "https://s.test";

class ShareDeskTake : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_take = testing::TestHome::path() / "takes" / "take.mp4";
        testing::writeText(m_take, "tiny take");
        // Counting replaces the real resume, so no background upload starts and a test can tell
        // when the queue was asked to take over.
        m_options.resume = [this](const LegacyPaths&) { ++m_resumes; };
    }

    // The default token "desk" matches the login some tests save, which makes the share reuse that
    // session; any other token goes through a new exchange.
    std::string share(const std::optional<std::string>& email = std::nullopt, std::string desktopToken = "desk")
    {
        return ShareDesk::shareFile(m_take, base, desktopToken, email, testPaths(), m_service, FileManager::standard(), m_options);
    }

    FakeShareService m_service;
    std::filesystem::path m_take;
    ShareDesk::ShareOptions m_options;
    int m_resumes = 0;
};

TEST_F(ShareDeskTake, SharesANewTakeThroughItsOwnRow)
{
    const auto link = share("bob@example.org");

    EXPECT_EQ(link, "https://share.test/v/video-1");
    // The order matters: an object must be stored before its video record is made, and the record
    // must exist before it can be shared.
    EXPECT_THAT(calls(m_service.requests()), ElementsAre("POST /api/auth/desktop-exchange", "POST /api/upload",
                                                 "PUT /put/object-1", "POST /api/videos", "POST /api/share"));
    const auto rows = readQueue();
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].state, "done");
    EXPECT_EQ(rows[0].shareLink, link);
    EXPECT_EQ(rows[0].videoId, "video-1");
    EXPECT_EQ(rows[0].title, "take");
    EXPECT_TRUE(rows[0].manual);
    EXPECT_EQ(rows[0].account, "ada@example.org");
    // The gate must be released at the end, since a row still held there would count as being
    // worked on by this call.
    EXPECT_FALSE(UploadDirectGate::shared().contains(rows[0].id));
    // The caller did the upload itself, so the queue had no reason to run.
    EXPECT_EQ(m_resumes, 0);
}

TEST_F(ShareDeskTake, JoinsARowInFlightInsteadOfUploadingAgain)
{
    auto revoked = queuedJob("R", m_take.string());
    // A revoked row is put back in the queue with the new recipient, and resume starts it. The
    // message is thrown because no link exists yet to return.
    revoked.state = "revoked";
    writeQueue({revoked});
    EXPECT_THAT([&] { (void)share("bob@example.org"); },
        ThrowsError<ShareError>("This take is already uploading. The link will be copied when it is ready."));
    EXPECT_EQ(m_resumes, 1);
    EXPECT_EQ(readQueue()[0].state, "queued");
    EXPECT_EQ(readQueue()[0].email, "bob@example.org");
    EXPECT_TRUE(m_service.requests().empty());

    // A finished row without a link has nothing to join or return, so the take gets a second row.
    auto doneWithoutLink = queuedJob("D", m_take.string());
    doneWithoutLink.state = "done";
    writeQueue({doneWithoutLink});
    (void)share();
    EXPECT_EQ(readQueue().size(), 2U);
}

TEST_F(ShareDeskTake, MailsWhoeverALinkedTakeStillOwes)
{
    signIn(base, "desk", "tok");
    auto linked = queuedJob("J", m_take.string());
    linked.state = "done";
    linked.shareLink = "  https://share.test/v/v9  ";
    linked.videoId = "v9";
    linked.email = "ann@example.org";
    // Two people are owed: ann as the current recipient and bob as pending. Ann's mail goes
    // through, then bob is moved up and his bounces, which leaves bob in email, nothing pending
    // and two requests. The error carries the trimmed link, so the caller can still use it.
    linked.pendingEmails = {"bob@example.org"};
    writeQueue({linked});
    m_service.setEmailError("bob@example.org", "bounced");
    m_options.jobID = "J";

    EXPECT_THAT([&] { (void)share(); },
        ::testing::Throws<ShareError>(::testing::AllOf(::testing::Property(&ShareError::message, "bounced"),
            ::testing::Property(&ShareError::link, std::optional<std::string>("https://share.test/v/v9")))));
    const auto row = readQueue()[0];
    EXPECT_EQ(row.email, "bob@example.org");
    EXPECT_TRUE(row.pendingEmails.empty());
    EXPECT_EQ(row.lastError, "bounced");
    EXPECT_THAT(calls(m_service.requests()), ElementsAre("POST /api/share", "POST /api/share"));
    // The gate outlives this test, so the mark for "J" would reach later ones.
    UploadEmailGate::shared().clear("J");

    m_options.jobID.reset();
    // With nobody left to mail, the stored link comes back at once, trimmed.
    auto owesNobody = linked;
    owesNobody.email.reset();
    owesNobody.pendingEmails.clear();
    writeQueue({owesNobody});
    EXPECT_EQ(share(), "https://share.test/v/v9");
}

TEST_F(ShareDeskTake, ForgetsAReusedLoginTheServiceNoLongerTakes)
{
    signIn(base, "desk", "tok");
    m_service.rejectSession("tok");
    // The token matched the saved login, so the refusal means that login has expired. It is
    // forgotten, and the row made for this share goes too.
    EXPECT_THAT([&] { (void)share(); }, ThrowsError<ShareError>("The saved login expired. Sign in again before sharing."));
    EXPECT_FALSE(ShareDesk::signedIn(testPaths(), FileManager::standard()));
    EXPECT_TRUE(readQueue().empty());

    // A token just given is not a saved login, so the sentence is the client's own refusal.
    m_service.rejectSession(FakeShareService::sessionFor("fresh"));
    EXPECT_THAT([&] { (void)share(std::nullopt, "fresh"); }, ThrowsError<ShareError>(std::string(ShareClient::signInRefused)));
}

TEST_F(ShareDeskTake, KeepsAnUnfinishedDirectRowOnlyWhenItsVideoExists)
{
    // The share step fails after the video was made. The row stays, as failed and with its video
    // id, and resume lets the queue finish from there.
    m_service.fail({.method = "POST", .path = "/api/share", .status = 502, .body = "gateway"});
    EXPECT_THAT([&] { (void)share(); }, ThrowsError<ShareError>("The share service could not take the request (HTTP 502): gateway."));
    auto rows = readQueue();
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].state, "failed");
    EXPECT_EQ(rows[0].lastError, "The share did not finish.");
    EXPECT_EQ(rows[0].videoId, "video-1");
    EXPECT_EQ(m_resumes, 1);

    writeQueue({});
    // Here the upload breaks before a video exists, so there is nothing worth keeping: the row is
    // removed and resume is not called again.
    m_service.fail({.method = "PUT", .path = "/put/", .status = 500});
    EXPECT_THROW((void)share(), ShareError);
    EXPECT_TRUE(readQueue().empty());
    EXPECT_EQ(m_resumes, 1);
}

TEST_F(ShareDeskTake, KeepsTheLinkOfAShareCancelledAfterItWasMade)
{
    // The cancel arrives while the link is being made, and taking the link back fails as well. The
    // link is then live, so the row must stay done and keep it, or the user could no longer find
    // and revoke it.
    m_service.fail({.method = "DELETE", .path = "/api/share", .status = 500});
    m_service.onRequest([this](const ShareRequest& sent) {
        if (requestPath(sent) == "/api/share")
            UploadCancelGate::shared().mark(readQueue().at(0).id);
    });
    EXPECT_THAT([&] { (void)share(); }, ThrowsError<ShareError>("cancelled"));
    const auto row = readQueue().at(0);
    // Clears the process-wide mark before the checks, so it is gone even if one of them fails.
    UploadCancelGate::shared().clear(row.id);
    EXPECT_EQ(row.state, "done");
    EXPECT_EQ(row.shareLink, "https://share.test/v/video-1");
    EXPECT_EQ(calls(m_service.requests()).back(), "DELETE /api/share");
}

TEST_F(ShareDeskTake, RefusesALatestShareOfAnEmptyLibraryAndSaysWhyASharesCannotStart)
{
    EXPECT_THAT([&] { (void)ShareDesk::shareLatest(testPaths(), base, "desk", std::nullopt, m_service, FileManager::standard()); },
        ThrowsError<ShareError>("library is empty"));
    EXPECT_THAT([&] { (void)share(std::nullopt, "  "); }, ThrowsError<ShareError>("a desktop token is required"));
    // A missing token is reported before a missing take.
    EXPECT_EQ(ShareDesk::shareHelp("  ", true), "Sign in before sharing.");
    EXPECT_EQ(ShareDesk::shareHelp("t", true), "Share the selected take");
    EXPECT_EQ(ShareDesk::shareHelp("t", false), "Record a take first.");
}

} // namespace
} // namespace ostrel
