/*
 * Drives UploadService from a finished take to its announced link, with the transport, clock, main
 * timer, main executor and file manager faked. A test prepares the sign-in and the queue file,
 * calls the service, and waits with settled until a link, a change or a timer shows how far the
 * work has got. The clock and the timer are advanced separately, and a retry needs both. What the
 * queue file holds at the end is checked as the state of each row.
 */
#include "Share/UploadService.hpp"

#include "Share/FakeShareService.hpp"
#include "Share/ShareDeskVideos.hpp"
#include "Share/UploadGates.hpp"
#include "Support/FakeClock.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FakeMainTimer.hpp"

#include "ShareFixtures.hpp"
#include "Wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

using testing::calls;
using testing::queuedJob;
using testing::readQueue;
using testing::signIn;
using testing::testPaths;
using testing::until;
using testing::writeQueue;
using ::testing::ElementsAre;
using namespace std::chrono_literals;

const std::string base = "https://s.test";

class UploadServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_take = testing::TestHome::path() / "takes" / "take.mp4";
        testing::writeText(m_take, "tiny take");
        m_service = UploadService::make(m_transport, {&m_main, &m_timer, &m_clock, &m_files});
        m_service->setOnChange([this] { ++m_changes; });
        m_service->setOnLink([this](const UploadJob& job) { m_links.push_back(job); });
    }
    // A refused queue file is writable again first, so no run is left retrying while the work
    // queue is joined.
    void TearDown() override
    {
        m_files.clearFailures();
        m_service.reset();
    }

    // Waits up to 10 s of real time and hands over the fake main executor, because the change and
    // link callbacks arrive through it and a plain wait would not see them.
    [[nodiscard]] bool settled(const std::function<bool()>& condition) { return until(condition, 10s, &m_main); }

    // The service is given the addresses of these fakes, so it has to go before they do: TearDown
    // resets it, and it is declared after them.
    FakeMainExecutor m_main;
    FakeMainTimer m_timer;
    FakeClock m_clock;
    FakeFileManager m_files;
    std::shared_ptr<FakeShareService> m_transport = std::make_shared<FakeShareService>();
    std::filesystem::path m_take;
    std::shared_ptr<UploadService> m_service;
    int m_changes = 0;
    std::vector<UploadJob> m_links;
};

TEST_F(UploadServiceTest, QueuesNothingForAFinishedTakeWhileSignedOutOrSwitchedOff)
{
    // Signed out, so no queue file is made and nothing is posted to the main executor.
    m_service->finishedQuick(m_take, testPaths(), FileManager::standard());
    EXPECT_FALSE(std::filesystem::exists(UploadDesk::file(testPaths())));
    EXPECT_EQ(m_main.pending(), 0U);

    signIn(base, "desk", "tok");
    testing::writeText(testPaths().settingsFile(), R"({"auto_upload":false})");
    m_service->finishedQuick(m_take, testPaths(), FileManager::standard());
    EXPECT_FALSE(std::filesystem::exists(UploadDesk::file(testPaths())));
}

TEST_F(UploadServiceTest, UploadsAFinishedTakeByItselfAndAnnouncesItsLinkOnTheMainThread)
{
    signIn(base, "desk", "tok");
    // The row is in the file by the time finishedQuick returns; the link and its callback come
    // later.
    m_service->finishedQuick(m_take, testPaths(), FileManager::standard());
    const auto queued = readQueue();
    ASSERT_EQ(queued.size(), 1U);
    EXPECT_FALSE(queued[0].manual);
    EXPECT_EQ(queued[0].base, base);

    ASSERT_TRUE(settled([&] { return !m_links.empty(); }));
    EXPECT_EQ(m_links[0].shareLink, "https://share.test/v/video-1");
    EXPECT_EQ(m_links[0].account, "ada@example.org");
    EXPECT_GE(m_changes, 2);
    EXPECT_EQ(readQueue()[0].state, "done");
}

TEST_F(UploadServiceTest, RetriesAFailedJobWhenItsTimerFires)
{
    signIn(base, "desk", "tok");
    // One prepared failure answers one request, so the retry gets through.
    m_transport->fail({.method = "POST", .path = "/api/videos", .status = 500, .body = "later"});
    m_service->finishedQuick(m_take, testPaths(), FileManager::standard());
    ASSERT_TRUE(settled([&] { return m_timer.pending() == 1; }));
    const auto failed = readQueue()[0];
    EXPECT_EQ(failed.state, "failed");
    EXPECT_EQ(failed.lastError, "The share service could not take the request (HTTP 500): later.");
    EXPECT_EQ(failed.nextAttemptUnix, std::chrono::duration<double>(m_clock.wallNow().time_since_epoch()).count() + 2);

    // The timer starts the retry, but the clock decides whether the row is due, so both have to
    // cover the 2 s.
    m_clock.advance(2s);
    m_timer.advance(2s);
    ASSERT_TRUE(settled([&] { return !m_links.empty(); }));
    EXPECT_EQ(readQueue()[0].state, "done");
}

TEST_F(UploadServiceTest, WaitsBetweenAttemptsWhenTheQueueFileCannotBeWritten)
{
    // The file keeps the row's old, past retry time; each new one lives only in the service.
    signIn(base, "desk", "tok");
    auto job = queuedJob("F", m_take.string());
    job.manual = true;
    job.base = base;
    job.state = "failed";
    job.attempts = 1;
    job.nextAttemptUnix = UploadQueue::unixSeconds(m_clock.wallNow()) - 5;
    writeQueue({job});
    const auto before = testing::readText(UploadDesk::file(testPaths()));
    // Writes to the queue file are refused from here on, until TearDown lifts it.
    m_files.fail(FileOperation::write, "upload-queue.json", -1);
    for (int i = 0; i < 3; ++i)
        m_transport->fail({.method = "POST", .path = "/api/videos", .status = 500});
    const auto attempts = [this] {
        const auto sent = calls(m_transport->requests());
        return std::count(sent.begin(), sent.end(), "POST /api/videos");
    };

    m_service->resume(testPaths());
    ASSERT_TRUE(settled([&] { return m_timer.pending() == 1; }));
    EXPECT_EQ(attempts(), 1);

    // Second failure of the row: 4 s; then the third: 8 s.
    for (const auto& [delay, count] : {std::pair {4s, 1}, std::pair {8s, 2}}) {
        // One second before the delay ends nothing new may be sent. A service that went by the
        // past time in the file would have retried at once.
        m_clock.advance(delay - 1s);
        m_timer.advance(delay - 1s);
        EXPECT_EQ(attempts(), count);
        m_clock.advance(1s);
        m_timer.advance(1s);
        ASSERT_TRUE(settled([&] { return attempts() == count + 1 && m_timer.pending() == 1; }));
    }
    EXPECT_EQ(testing::readText(UploadDesk::file(testPaths())), before);
}

TEST_F(UploadServiceTest, ARowWhoseLoginWasRefusedWaitsForASignInWithNoRetryTimed)
{
    signIn(base, "desk", "tok");
    auto row = queuedJob("R", m_take.string());
    row.manual = true;
    row.base = base;
    writeQueue({row});
    m_transport->rejectSession("tok");

    m_service->resume(testPaths());
    ASSERT_TRUE(settled([&] { return readQueue().at(0).state == "failed"; }));
    EXPECT_EQ(readQueue().at(0).lastError, std::string(ShareDesk::loginExpired));
    // The full second has to pass here, since the point is that no timer appears.
    EXPECT_FALSE(until([&] { return m_timer.pending() > 0; }, 1s, &m_main)) << "no retry is timed without a sign-in";

    signIn(base, "desk-2", "tok-2");
    // The clock moves past the 2 s wait of a first failure, so that resume finds the row due.
    m_clock.advance(2s);
    m_service->resume(testPaths());
    ASSERT_TRUE(settled([&] { return !m_links.empty(); }));
    EXPECT_EQ(readQueue().at(0).state, "done");
}

TEST_F(UploadServiceTest, KicksAtOnceForARetryThatCameDueDuringTheRun)
{
    // No account is known, so the timer only waits for rows without one; A's second failure ends
    // the run just as B's retry time comes, and only B can restart the work.
    signIn(base, "desk", "tok", "");
    auto a = queuedJob("A", m_take.string());
    a.manual = true;
    a.base = base;
    a.account = "someone";
    auto b = queuedJob("B", m_take.string() + ".mov");
    b.manual = true;
    b.base = base;
    testing::writeText(b.path, "tiny take");
    writeQueue({a, b});
    // Enough for A, then B, then A again; the next upload gets through. Each request moves the
    // clock by 2 s, as long as the first wait, so retries come due while the run is still going.
    for (int i = 0; i < 3; ++i)
        m_transport->fail({.method = "POST", .path = "/api/upload", .status = 500});
    m_transport->onRequest([this](const ShareRequest&) { m_clock.advance(2s); });

    m_service->resume(testPaths());

    // The test does not advance the timer, so B can only finish by being started directly.
    ASSERT_TRUE(settled([&] { return readQueue().at(1).state == "done"; }));
    EXPECT_EQ(m_timer.pending(), 0U);
}

TEST_F(UploadServiceTest, SharesALinkedTakeAgainWithoutQueuingIt)
{
    signIn(base, "desk", "tok");
    auto linked = queuedJob("L", m_take.string());
    linked.state = "done";
    linked.shareLink = "https://share.test/v/v1";
    linked.videoId = "v1";
    writeQueue({linked});

    // The row already has a link and a video id, so the share ends with POST /api/share and adds
    // no second row.
    m_service->share(m_take.string(), testPaths(), base, "bob@example.org", FileManager::standard());
    EXPECT_EQ(m_main.pending(), 0U);
    ASSERT_TRUE(settled([&] { return !m_links.empty(); }));
    EXPECT_EQ(readQueue().size(), 1U);
    EXPECT_EQ(calls(m_transport->requests()).back(), "POST /api/share");
    // The gate outlives this test, so a mark for L must not stay behind.
    UploadEmailGate::shared().clear("L");
}

TEST_F(UploadServiceTest, CancelsAndRevokesThroughTheQueueFile)
{
    // Cancelling an id without a row still marks the gate and announces one change.
    m_service->cancel("nobody", testPaths(), FileManager::standard());
    EXPECT_TRUE(UploadCancelGate::shared().contains("nobody"));
    UploadCancelGate::shared().clear("nobody");
    ASSERT_TRUE(settled([&] { return m_changes == 1; }));

    signIn(base, "desk", "tok");
    auto shared = queuedJob("S", m_take.string());
    shared.state = "done";
    shared.shareLink = "L";
    shared.videoId = "v1";
    shared.base = base;
    // Same link and video, but no base to send the revocation to.
    auto blankBase = shared;
    blankBase.id = "B";
    blankBase.base = "";
    writeQueue({shared, blankBase});
    m_service->revoke("S", testPaths(), nullptr, FileManager::standard());
    m_service->revoke("B", testPaths(), nullptr, FileManager::standard());
    // One change from the cancel and one from each revoke make 3. The refused revoke leaves its
    // row done, because the link was not withdrawn, and gives the reason in lastError.
    ASSERT_TRUE(settled([&] { return m_changes == 3; }));
    const auto rows = readQueue();
    EXPECT_EQ(rows[0].state, "revoked");
    EXPECT_EQ(rows[1].state, "done");
    EXPECT_EQ(rows[1].lastError, "a Ostrel base URL is required");
}

TEST_F(UploadServiceTest, StopsAtADamagedQueueAndSaysSo)
{
    signIn(base, "desk", "tok");
    // Row a is complete but b has neither path nor title, which is enough for the whole file to
    // count as damaged.
    const std::string damaged = R"([{"id":"a","path":"p","title":"t"},{"id":"b"}])";
    testing::writeText(UploadDesk::file(testPaths()), damaged);

    m_service->finishedQuick(m_take, testPaths(), FileManager::standard());
    m_service->resume(testPaths());

    // One change for the refused row, one for each pump that stopped: the library page rereads the
    // file on each and names the damage from the same read.
    ASSERT_TRUE(settled([&] { return m_changes >= 3; }));
    EXPECT_EQ(UploadQueue::read(UploadDesk::file(testPaths()), FileManager::standard()).problem,
        "upload-queue.json is damaged and was not replaced");
    EXPECT_EQ(testing::readText(UploadDesk::file(testPaths())), damaged);
    // The sign-in is in place, so it is the damage that keeps requests from being sent.
    EXPECT_TRUE(m_transport->requests().empty());
}

} // namespace
} // namespace ostrel
