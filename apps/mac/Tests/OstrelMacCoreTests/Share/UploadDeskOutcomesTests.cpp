/*
 * Seeds the upload queue file, lets UploadDesk record how an upload or share ended, and reads the
 * rows back. The cases turn on the state a row is already in: whether a link lands on it or on a
 * new row, whether owed recipients keep it failed, and whether the link of a cancelled share is
 * withdrawn or kept. Where requests are involved, FakeShareService answers them after signIn.
 */
#include "Share/UploadDeskOutcomes.hpp"

#include "Share/FakeShareService.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/UUID.hpp"

#include "ShareFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::queuedJob;
using testing::readQueue;
using testing::signIn;
using testing::testPaths;
using testing::writeQueue;
using ::testing::ElementsAre;

UploadJob withState(UploadJob job, std::string state)
{
    job.state = std::move(state);
    return job;
}

TEST(UploadDeskOutcomes, NotesTheVideoOnTheRowStillRunning)
{
    // Both rows have the same path, so the state decides: the video goes to the uploading row and
    // the finished one stays without. A blank id is not noted.
    writeQueue({withState(queuedJob("done", "/t"), "done"), withState(queuedJob("run", "/t"), "uploading")});
    UploadDesk::noteVideo("/t", "   ", "https://s", testPaths(), std::nullopt, FileManager::standard());
    EXPECT_EQ(readQueue()[1].videoId, std::nullopt);
    UploadDesk::noteVideo("/t", " v1 ", "https://s/", testPaths(), std::nullopt, FileManager::standard());
    EXPECT_EQ(readQueue()[0].videoId, std::nullopt);
    EXPECT_EQ(readQueue()[1].videoId, "v1");
    EXPECT_EQ(readQueue()[1].base, "https://s");
}

TEST(UploadDeskOutcomes, RemembersALinkOnItsRowOrANewOne)
{
    auto failed = withState(queuedJob("f", "/t"), "failed");
    failed.nextAttemptUnix = 99;
    failed.lastError = "x";
    writeQueue({withState(queuedJob("c", "/t"), "cancelled"), failed});

    // The id names the cancelled row, and no third row is added for the link.
    UploadDesk::remember("/t", "T", 3, "L0", "v", "b", testPaths(), std::string("c"), std::nullopt, FileManager::standard());
    EXPECT_EQ(readQueue().size(), 2U);
    // The failed row turns done and takes the link, and the blank error text clears lastError. The
    // old nextAttemptUnix of 99 stays, unlike in preserveLink, which removes it.
    UploadDesk::remember("/t", "T", 3, "L", "v", "b", testPaths(), std::string("f"), "   ", FileManager::standard());
    auto row = readQueue()[1];
    EXPECT_EQ(row.state, "done");
    EXPECT_EQ(row.shareLink, "L");
    EXPECT_EQ(row.lastError, std::nullopt);
    EXPECT_EQ(row.nextAttemptUnix, 99);
    EXPECT_EQ(row.progress, 1);

    // No row has the id gone, so a new one is appended under a fresh UUID, done even though it
    // carries an error.
    UploadDesk::remember("/t", "T", 3, "L2", "v2", "b", testPaths(), std::string("gone"), "late", FileManager::standard());
    const auto appended = readQueue().back();
    EXPECT_TRUE(isUUID(appended.id));
    EXPECT_EQ(appended.state, "done");
    EXPECT_EQ(appended.lastError, "late");
}

TEST(UploadDeskOutcomes, RecordsADirectShareOnAFailedRowWhileRecipientsAreOwed)
{
    const auto failedOwing = [](std::vector<std::string> pending, std::optional<std::string> error = std::nullopt) {
        auto job = withState(queuedJob("f", "/t"), "failed");
        job.email = "ann";
        job.pendingEmails = std::move(pending);
        job.lastError = std::move(error);
        return job;
    };
    writeQueue({failedOwing({"bob"})});
    // ANN matches the row's ann in any case and is settled. bob is still owed, so that address
    // moves up from pendingEmails to email and the row stays failed.
    UploadDesk::rememberDirect("/t", "", std::nullopt, "L", "v", "", testPaths(), {"ANN"}, {}, FileManager::standard());
    EXPECT_EQ(readQueue()[0].state, "failed");
    EXPECT_EQ(readQueue()[0].email, "bob");
    EXPECT_TRUE(readQueue()[0].pendingEmails.empty());

    // The failed recipient becomes the owed one. Its text is already in lastError when case is
    // ignored, so it is not added a second time.
    writeQueue({failedOwing({}, "Mail to cat BOUNCED")});
    UploadDesk::rememberDirect("/t", "", std::nullopt, "L", "v", "", testPaths(), {"ann"}, {{"cat", "bounced"}},
        FileManager::standard());
    EXPECT_EQ(readQueue()[0].email, "cat");
    EXPECT_EQ(readQueue()[0].lastError, "Mail to cat BOUNCED");

    // A different text is appended to the trimmed old one: quota and bounced give quota bounced.
    writeQueue({failedOwing({}, " quota ")});
    UploadDesk::rememberDirect("/t", "", std::nullopt, "L", "v", "", testPaths(), {"ann"}, {{"cat", "bounced"}},
        FileManager::standard());
    EXPECT_EQ(readQueue()[0].lastError, "quota bounced");

    // With nobody left to mail, the row turns done and its email is dropped.
    writeQueue({failedOwing({})});
    UploadDesk::rememberDirect("/t", "", std::nullopt, "L", "v", "", testPaths(), {"ann"}, {}, FileManager::standard());
    EXPECT_EQ(readQueue()[0].state, "done");
    EXPECT_EQ(readQueue()[0].email, std::nullopt);
}

TEST(UploadDeskOutcomes, JoinsDirectErrorsOfANewRowUntrimmedAndOfAnOldRowTrimmed)
{
    // The three texts a, empty and b are joined with single spaces. A new row keeps the gap that
    // the empty text leaves, so two spaces stand between a and b; on an existing row only one is
    // left.
    const std::vector<UploadDesk::FailedRecipient> failures {{"x", "a"}, {"y", ""}, {"z", "b"}};
    writeQueue({});
    UploadDesk::rememberDirect("/t", "T", std::nullopt, "L", "v", "", testPaths(), {}, failures, FileManager::standard());
    EXPECT_EQ(readQueue()[0].lastError, "a  b");
    writeQueue({queuedJob("q", "/t")});
    UploadDesk::rememberDirect("/t", "T", std::nullopt, "L", "v", "", testPaths(), {}, failures, FileManager::standard());
    EXPECT_EQ(readQueue()[0].lastError, "a b");
}

TEST(UploadDeskOutcomes, PreservesTheLinkOfACancelledShare)
{
    auto cancelled = withState(queuedJob("c", "/t"), "cancelled");
    cancelled.nextAttemptUnix = 4;
    writeQueue({cancelled});
    FakeFileManager files;
    UploadDesk::preserveLink("/other", "T", std::nullopt, "L", "v", "", testPaths(), std::nullopt, files);
    EXPECT_EQ(files.calls(FileOperation::write), 0);
    // The cancelled row becomes done, carries the link and loses its retry time.
    UploadDesk::preserveLink("/t", "T", std::nullopt, "L", "v", "", testPaths(), std::nullopt, files);
    EXPECT_EQ(readQueue()[0].state, "done");
    EXPECT_EQ(readQueue()[0].shareLink, "L");
    EXPECT_EQ(readQueue()[0].nextAttemptUnix, std::nullopt);
}

TEST(UploadDeskOutcomes, RevokesOrKeepsTheLinkOfACancelledShare)
{
    FakeShareService service;
    const auto cancelled = withState(queuedJob("c", "/t"), "cancelled");
    writeQueue({cancelled});
    signIn("https://s.test", "desk", "tok");
    FakeFileManager files;
    // While signed in the link can be withdrawn: one DELETE goes out and the file is not written,
    // so the row stays cancelled.
    UploadDesk::revokeOrKeep("L", "v", cancelled, "https://s.test", testPaths(), service, files);
    EXPECT_THAT(testing::calls(service.requests()), ElementsAre("DELETE /api/share"));
    EXPECT_EQ(files.calls(FileOperation::write), 0);
    EXPECT_EQ(readQueue()[0].state, "cancelled");

    // Without a session the link cannot be withdrawn, so it is kept on the row, which becomes done
    // and shows that the take is still shared.
    ASSERT_EQ(ShareDesk::signOut(testPaths(), FileManager::standard()), std::nullopt);
    UploadDesk::revokeOrKeep("L", "v", cancelled, "https://s.test", testPaths(), service, FileManager::standard());
    EXPECT_EQ(readQueue()[0].state, "done");
    EXPECT_EQ(readQueue()[0].shareLink, "L");
}

TEST(UploadDeskOutcomes, RefreshesALinkedTakeByItsStoredVideo)
{
    FakeShareService service;
    signIn("https://s.test", "desk", "tok");
    // A link without a stored video id gives nothing to refresh, so the call returns nullopt and
    // sends no request.
    auto linkedNoVideo = withState(queuedJob("a", "/a"), "done");
    linkedNoVideo.shareLink = "L";
    auto failed = withState(queuedJob("f", "/f"), "failed");
    failed.shareLink = "old";
    failed.videoId = "vf";
    auto done = withState(queuedJob("d", "/d"), "done");
    done.shareLink = "old";
    done.videoId = "vd";
    writeQueue({linkedNoVideo, failed, done});

    EXPECT_EQ(UploadDesk::refreshLinked("/a", "https://s.test", std::nullopt, testPaths(), service, std::nullopt,
                  FileManager::standard()),
        std::nullopt);
    EXPECT_TRUE(service.requests().empty());

    // Refreshing replaces the old link with the one for the stored video, but does not turn a
    // failed row done.
    const auto refreshedFailed = UploadDesk::refreshLinked("/f", "https://s.test", std::nullopt, testPaths(), service,
        std::nullopt, FileManager::standard());
    ASSERT_TRUE(refreshedFailed);
    EXPECT_EQ(refreshedFailed->state, "failed");
    EXPECT_EQ(refreshedFailed->shareLink, "https://share.test/v/vf");

    // A mail failure does not undo the share: the row stays done with the new link, and the error
    // text goes into lastError.
    service.setEmailError("bob@example.org", "mailbox full");
    const auto refreshedDone = UploadDesk::refreshLinked("/d", "https://s.test", "bob@example.org", testPaths(), service,
        std::nullopt, FileManager::standard());
    ASSERT_TRUE(refreshedDone);
    EXPECT_EQ(refreshedDone->state, "done");
    EXPECT_EQ(refreshedDone->shareLink, "https://share.test/v/vd");
    EXPECT_EQ(refreshedDone->lastError, "mailbox full");
}

} // namespace
} // namespace ostrel
