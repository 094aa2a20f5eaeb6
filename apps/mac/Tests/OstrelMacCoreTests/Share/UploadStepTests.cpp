/*
 * Runs UploadDesk::step against a queue file on disk and a FakeShareService that records what is
 * sent. A test writes rows with writeQueue, takes one or more steps, then compares the returned
 * answer with the rows and requests left behind. Request hooks act in the middle of a step, which
 * is how cancelling, outside edits and a damaged file are brought in while a share is under way.
 * The cancel gate, email gate and progress sink are reached through shared(), so their entries can
 * outlast a step, and the tests that reuse a row and address clear them.
 */
#include "Share/UploadStep.hpp"

#include "Share/FakeShareService.hpp"
#include "Share/ShareDeskVideos.hpp"
#include "Share/UploadGates.hpp"
#include "Share/UploadProgressSink.hpp"

#include "ShareFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <utility>

namespace ostrel {
namespace {

using testing::calls;
using testing::queuedJob;
using testing::readQueue;
using testing::requestPath;
using testing::signIn;
using testing::testPaths;
using testing::writeQueue;
using Kind = UploadStep::Kind;
using ::testing::ElementsAre;

const std::string base = "https://s.test";
// 54 years of 365 days, a fixed instant at 1702944000 seconds. Retry times can then be compared
// exactly instead of within a tolerance.
const auto epoch = std::chrono::system_clock::time_point {} + std::chrono::hours(24 * 365 * 54);

// Gives seconds as a double, the unit of nextAttemptUnix. Whole seconds of this size have an exact
// double, so sums such as unix(epoch) + 18 can be compared with EXPECT_EQ.
double unix(std::chrono::system_clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

class UploadStepTest : public ::testing::Test {
protected:
    // The take has to exist and the sign-in has to use the same base as the rows, so that a plain
    // row can be shared without more setup.
    void SetUp() override
    {
        m_take = testing::TestHome::path() / "takes" / "take.mp4";
        testing::writeText(m_take, "tiny take");
        signIn(base, "desk", "tok");
    }

    UploadJob row(std::string id, bool manual = true)
    {
        auto job = queuedJob(std::move(id), m_take.string());
        job.manual = manual;
        job.base = base;
        return job;
    }

    // Passes two different times: epoch decides which rows are due, while the clock function
    // answers ten seconds later. A test can so tell which of the two a stored time was counted
    // from.
    UploadStep step(bool automatic = true)
    {
        return UploadDesk::step(testPaths(), m_service, FileManager::standard(), epoch, [] { return epoch + std::chrono::seconds(10); },
            automatic, [this] { ++m_progressCalls; });
    }

    FakeShareService m_service;
    std::filesystem::path m_take;
    int m_progressCalls = 0;
};

TEST_F(UploadStepTest, AnswersIdleOrWaitingWithoutWriting)
{
    // With no queue file the answer is idle, and looking must not create one.
    EXPECT_EQ(step().kind, Kind::idle);
    EXPECT_FALSE(std::filesystem::exists(UploadDesk::file(testPaths())));

    // None of these three rows may run with automatic off: the first is due in 60 seconds, the
    // other two are not manual.
    auto later = row("F");
    later.state = "failed";
    later.nextAttemptUnix = unix(epoch) + 60;
    auto automatic = row("A", /*manual=*/false);
    auto stray = row("U", /*manual=*/false);
    stray.state = "uploading";
    writeQueue({later, automatic, stray});
    const auto before = testing::readText(UploadDesk::file(testPaths()));
    EXPECT_EQ(step(/*automatic=*/false).kind, Kind::waiting);
    // Comparing the raw text shows that even the stray "uploading" row was not reset on disk.
    EXPECT_EQ(testing::readText(UploadDesk::file(testPaths())), before);

    // Alone, the stray row gives idle, so the waiting answer above came from the other rows.
    writeQueue({stray});
    EXPECT_EQ(step(/*automatic=*/false).kind, Kind::idle);
}

TEST_F(UploadStepTest, RetakesARowLeftUploadingAndSharesIt)
{
    auto stray = row("U");
    // A row found in this state when a step begins has no upload running behind it, so it is taken
    // up like a queued one and its old error is dropped.
    stray.state = "uploading";
    stray.lastError = "old";
    writeQueue({stray});

    const auto answer = step();

    ASSERT_EQ(answer.kind, Kind::done);
    EXPECT_EQ(answer.job->state, "done");
    EXPECT_EQ(answer.job->shareLink, "https://share.test/v/video-1");
    EXPECT_EQ(answer.job->lastError, std::nullopt);
    // Five calls belong to an undisturbed share. The clamping test below builds its own count on
    // this number.
    EXPECT_EQ(m_progressCalls, 5);
}

TEST_F(UploadStepTest, AbortsTheObjectOfAnUploadACrashCutOffBeforeItRunsAgain)
{
    auto cut = row("K");
    cut.state = "uploading";
    cut.uploadKey = "videos/cut-1.mp4";
    writeQueue({cut});
    std::vector<std::string> keysDuringUpload;
    m_service.onRequest([&](const ShareRequest& sent) {
        // Reading the queue from inside the PUT shows that the key is saved before the bytes are
        // on their way. Saved later, it would be lost in a crash and the object could not be
        // aborted.
        if (sent.method == "PUT")
            keysDuringUpload.push_back(readQueue().at(0).uploadKey.value_or("none"));
    });

    const auto answer = step();

    ASSERT_EQ(answer.kind, Kind::done);
    const auto sent = m_service.requests();
    ASSERT_FALSE(sent.empty());
    // The abort must come before the new upload, whose key replaces the old one on the row.
    EXPECT_EQ(calls(sent).front(), "POST /api/upload/abort");
    EXPECT_EQ(nlohmann::json::parse(*sent.front().body), (nlohmann::json {{"key", "videos/cut-1.mp4"}}));
    EXPECT_EQ(sent.front().headers.at("Cookie"), "__Secure-better-auth.session_token=tok");
    // The new upload's key is on the row while its bytes travel, and gone once the step ends.
    ASSERT_EQ(keysDuringUpload.size(), 1u);
    EXPECT_NE(keysDuringUpload[0], "none");
    EXPECT_NE(keysDuringUpload[0], "videos/cut-1.mp4");
    EXPECT_EQ(readQueue().at(0).uploadKey, std::nullopt);
    EXPECT_EQ(answer.job->state, "done");
}

TEST_F(UploadStepTest, RecordsAFailureWithItsRetryTimeFromTheFailureClock)
{
    auto job = row("F");
    // Starting from two attempts makes this failure the third, which settles the delay checked
    // below.
    job.attempts = 2;
    writeQueue({job});
    m_service.fail({.method = "POST", .path = "/api/upload", .status = 500, .body = "upload rejected"});

    const auto answer = step();

    ASSERT_EQ(answer.kind, Kind::retry);
    EXPECT_EQ(answer.job->state, "failed");
    EXPECT_EQ(answer.job->attempts, 3);
    EXPECT_EQ(answer.job->lastError, "The share service could not take the request (HTTP 500): upload rejected.");
    EXPECT_EQ(answer.job->progress, 0);
    // 10 is the clock function's lead over epoch and 8 the delay after the third failure. Counted
    // from the step's own start time, the result would be 8 seconds after epoch, not 18.
    EXPECT_EQ(answer.job->nextAttemptUnix, unix(epoch) + 10 + 8);
    EXPECT_EQ(readQueue().at(0), *answer.job);
}

TEST_F(UploadStepTest, ALoginTheServiceNoLongerTakesSaysToSignInAgainOnTheRowOnEveryAttempt)
{
    writeQueue({row("R")});
    m_service.rejectSession("tok");

    const auto first = step();
    ASSERT_EQ(first.kind, Kind::retry);
    EXPECT_EQ(first.job->lastError, std::string(ShareDesk::loginExpired));
    // The refused session is also forgotten, so later steps stop before sending.
    EXPECT_FALSE(ShareDesk::signedIn(testPaths(), FileManager::standard()));

    // Past its retry time the row waits for a sign-in, still saying so, never the desk's own words.
    const auto later = epoch + std::chrono::hours(1);
    // Both times are an hour on, well past the retry time, so the missing sign-in is the one thing
    // holding the row back.
    const auto laterStep = [&] {
        return UploadDesk::step(testPaths(), m_service, FileManager::standard(), later, [&] { return later; },
            /*automatic=*/true, {});
    };
    const auto requests = m_service.requests().size();
    EXPECT_EQ(laterStep().kind, Kind::waiting);
    EXPECT_EQ(m_service.requests().size(), requests) << "nothing is sent without a sign-in";
    EXPECT_EQ(readQueue().at(0).state, "failed");
    EXPECT_EQ(readQueue().at(0).lastError, std::string(ShareDesk::loginExpired));

    // A row queued while signed out says so at once, unsent.
    auto queued = row("Q");
    queued.path = m_take.string() + ".mov";
    writeQueue({readQueue().at(0), queued});
    // Waiting does not mean unwritten here: the queued row is turned to failed with the sign-in
    // text although no request goes out.
    EXPECT_EQ(laterStep().kind, Kind::waiting);
    EXPECT_EQ(m_service.requests().size(), requests);
    EXPECT_EQ(readQueue().at(1).state, "failed");
    EXPECT_EQ(readQueue().at(1).lastError, std::string(ShareDesk::loginExpired));
    writeQueue({readQueue().at(0)});

    // A new token is needed, as the service was told to refuse the first one.
    signIn(base, "desk-2", "tok-2");
    const auto signedAgain = laterStep();
    ASSERT_EQ(signedAgain.kind, Kind::done);
    EXPECT_EQ(signedAgain.job->state, "done");
}

TEST_F(UploadStepTest, EndsACancelledShareAsDoneAndClearsItsGate)
{
    writeQueue({row("C")});
    m_service.onRequest([](const ShareRequest& sent) {
        // The mark is set once the PUT has reached the service, so an object may exist there and
        // the step has to end with an abort.
        if (sent.method == "PUT")
            UploadCancelGate::shared().mark("C");
    });

    const auto answer = step();

    // Kind::done means the row needs no further step. Whether it was shared or cancelled is told
    // by its state.
    ASSERT_EQ(answer.kind, Kind::done);
    EXPECT_EQ(answer.job->state, "cancelled");
    EXPECT_FALSE(UploadCancelGate::shared().contains("C"));
    EXPECT_EQ(calls(m_service.requests()).back(), "POST /api/upload/abort");
}

TEST_F(UploadStepTest, WritesClampedProgressOnlyWhileTheRowUploads)
{
    writeQueue({row("P")});
    std::vector<double> seen;
    m_service.onRequest([&](const ShareRequest& sent) {
        // This request is sent while the row is still uploading, which lets the reports below
        // reach the queue file.
        if (requestPath(sent) != "/api/videos")
            return;
        UploadProgressSink::shared().report("P", 1.7);
        seen.push_back(readQueue().at(0).progress);
        UploadProgressSink::shared().report("P", -0.2);
        seen.push_back(readQueue().at(0).progress);
        // A report for an id that is not in the queue must leave this row at 0.0.
        UploadProgressSink::shared().report("someone else", 0.5);
        seen.push_back(readQueue().at(0).progress);
    });

    (void)step();

    EXPECT_THAT(seen, ElementsAre(1.0, 0.0, 0.0));
    // Five calls of an ordinary share plus one for each of the two reports on "P"; the unknown id
    // adds none.
    EXPECT_EQ(m_progressCalls, 7);
}

TEST_F(UploadStepTest, LeavesADamagedQueueByteForByteEvenWhenItBreaksMidShare)
{
    writeQueue({row("D")});
    // Valid JSON, but its second element has no path or title, so the damage lies in a row and not
    // in the syntax.
    const std::string damaged = R"([{"id":"D","path":"x","title":"t"},{"id":"bad"}])";
    m_service.onRequest([&](const ShareRequest& sent) {
        if (sent.method == "PUT")
            testing::writeText(UploadDesk::file(testPaths()), damaged);
    });

    (void)step();
    EXPECT_EQ(testing::readText(UploadDesk::file(testPaths())), damaged);
    // An unreadable queue answers idle and is not replaced with an empty one, which would lose the
    // rows that can still be recovered.
    EXPECT_EQ(step().kind, Kind::idle);
    EXPECT_EQ(testing::readText(UploadDesk::file(testPaths())), damaged);
}

TEST_F(UploadStepTest, SharesAStoredVideoAgainInsteadOfUploading)
{
    auto stored = row("V");
    // A stored videoId means the bytes are already with the service, so one share request is
    // enough and the link ends in that id.
    stored.videoId = "v7";
    stored.email = "ann@example.org";
    writeQueue({stored});

    auto answer = step();
    ASSERT_EQ(answer.kind, Kind::done);
    EXPECT_EQ(answer.job->shareLink, "https://share.test/v/v7");
    EXPECT_THAT(calls(m_service.requests()), ElementsAre("POST /api/share"));
    // The gate is keyed by row and address, and the second half uses the same pair again.
    UploadEmailGate::shared().clear("V");

    m_service.setEmailError("ann@example.org", "mailbox full");
    writeQueue({stored});
    answer = step();
    ASSERT_EQ(answer.kind, Kind::retry);
    // The link survives a failed mail, so the row keeps what did succeed and a retry has only the
    // mail left to do.
    EXPECT_EQ(answer.job->shareLink, "https://share.test/v/v7");
    EXPECT_EQ(answer.job->lastError, "mailbox full");
    EXPECT_EQ(answer.job->email, "ann@example.org");
    // A mail that failed must not be held as sent, or the retry would skip it.
    EXPECT_FALSE(UploadEmailGate::shared().contains("V", "ann@example.org"));
}

TEST_F(UploadStepTest, MailsARecipientChangedDuringTheFirstRequest)
{
    // The second case differs from the first address in letter case alone and so counts as the
    // same recipient: no second mail.
    const struct {
        const char* changedTo;
        std::vector<std::string> mailed;
    } cases[] = {
        {"bob@example.org", {"ann@example.org", "bob@example.org"}},
        {"ANN@example.org", {"ann@example.org"}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.changedTo);
        FakeShareService service;
        auto stored = row("V");
        stored.videoId = "v7";
        stored.email = "ann@example.org";
        writeQueue({stored});
        bool changed = false;
        service.onRequest([&](const ShareRequest&) {
            // exchange returns the old value, so the first request edits the row and later ones
            // pass through.
            if (std::exchange(changed, true))
                return;
            auto rows = readQueue();
            rows[0].email = entry.changedTo;
            writeQueue(rows);
        });
        EXPECT_EQ(UploadDesk::step(testPaths(), service, FileManager::standard(), epoch, {}, true, {}).kind, Kind::done);
        std::vector<std::string> mailed;
        for (const auto& sent : service.requests())
            mailed.push_back(nlohmann::json::parse(*sent.body).at("email"));
        EXPECT_EQ(mailed, entry.mailed);
        // Both cases start with the same row and address, so an entry left in the gate would
        // change what the next one mails.
        UploadEmailGate::shared().clear("V");
    }
}

} // namespace
} // namespace ostrel
