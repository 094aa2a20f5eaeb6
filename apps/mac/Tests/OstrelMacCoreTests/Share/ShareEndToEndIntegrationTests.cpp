// The share side against a stand-in share service on a TLS loopback server: sign-in, a recorded
// take uploaded by itself, and the failures a real service and network give.
#include "Share/FakeShareService.hpp"
#include "Share/ShareConstants.hpp"
#include "Share/ShareDeskTake.hpp"
#include "Share/ShareError.hpp"
#include "Share/SignInLink.hpp"
#include "Share/CurlShareTransport.hpp"
#include "Share/UploadService.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FakeMainTimer.hpp"
#include "Support/NotificationCenter.hpp"

#include "ErrorMatchers.hpp"
#include "LoopbackHTTPServer.hpp"
#include "ShareFixtures.hpp"
#include "ShareStandIn.hpp"
#include "ProbedMovie.hpp"
#include "TakeFixtures.hpp"
#include "Wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

namespace ostrel {
namespace {

using testing::LoopbackHTTPAnswer;
using testing::LoopbackHTTPRequest;
using testing::LoopbackHTTPServer;
using testing::testPaths;
using testing::ThrowsError;
using testing::until;
using ::testing::Contains;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using StandIn = testing::ShareStandIn;

// Makes a real one-second movie with H.264 picture and AAC sound, because the upload has to
// convert it and cut a poster from it. Plain bytes, as in the smaller tests, would not do. The
// stem is the title the service should receive, and each name gets its own folder.
fs::path recordTake(const std::string& name = "take-2024-05-01-1430")
{
    const auto movie = testing::TestHome::path() / "takes" / name / (name + ".mp4");
    testing::makeMovie(movie, {"-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=30:duration=1", "-f", "lavfi", "-i",
                                  "sine=frequency=440:sample_rate=48000:duration=1", "-c:v", "libx264", "-preset",
                                  "ultrafast", "-b:v", "2M", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    return movie;
}

class ShareEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_center = NotificationCenter::make(m_main);
        m_center->addObserver(std::string(ShareConstants::uploadNotification),
            [this](const Notification& notice) { m_uploadNotices.push_back(notice.userInfo); });
        m_transport = m_standIn.transport();
        m_uploads = UploadService::make(m_transport, {&m_main, &m_timer, nullptr, nullptr});
        // As the shell's upload handlers do: a link or a change becomes "ostrel.upload".
        m_uploads->setOnLink([this](const UploadJob& job) {
            m_linkThread = std::this_thread::get_id();
            m_center->post(std::string(ShareConstants::uploadNotification), {{"link", *job.shareLink}, {"path", job.path}});
        });
    }
    // The service goes first, while the members its handler uses through this are still alive.
    void TearDown() override { m_uploads.reset(); }

    void signInThroughTheBrowser(const std::string& desktopToken = "desk-1")
    {
        // The state is fixed so that the callback can repeat it. It ties the browser's answer to
        // the sign-in that was begun, so both addresses must carry the same text.
        SignInLink link(nullptr, [] { return std::optional<std::string>("0123456789abcdef0123456789abcdef"); });
        const auto page = link.begin(m_standIn.base());
        ASSERT_EQ(page, m_standIn.base() + "/auth/desktop-login?state=0123456789abcdef0123456789abcdef");
        // Plays the browser's part by handing over the address it would open after a login.
        const auto accepted = link.accept("ostrel://auth?token=" + desktopToken + "&state=0123456789abcdef0123456789abcdef");
        ASSERT_TRUE(accepted);
        EXPECT_EQ(SignInLink::remember(*accepted, testPaths(), *m_transport, FileManager::standard(), [](const LegacyPaths&) {}),
            "Signed in as ada@example.org.");
    }

    // Pumps m_main while waiting. A plain wait would never see the condition, since results are
    // handed over through that executor. The minute leaves room for converting the movie.
    [[nodiscard]] bool settled(const std::function<bool()>& condition) { return until(condition, 60s, &m_main); }

    // The executor and timer stand before the service that holds pointers to them, so they are
    // destroyed after it.
    FakeMainExecutor m_main;
    FakeMainTimer m_timer;
    std::shared_ptr<NotificationCenter> m_center;
    StandIn m_standIn;
    std::shared_ptr<ShareTransport> m_transport;
    std::shared_ptr<UploadService> m_uploads;
    std::vector<nlohmann::json> m_uploadNotices;
    std::thread::id m_linkThread;
};

TEST_F(ShareEndToEnd, SignsInThroughTheBrowserAndKeepsTheSessionOwnerOnly)
{
    ::umask(022);
    signInThroughTheBrowser();
    const auto file = ShareDesk::sessionFile(testPaths());
    // The base is known only at run time, so the expected text is built here. The session file
    // writes each slash as \/, and the comparison is byte for byte.
    std::string escapedBase;
    for (const char c : m_standIn.base()) {
        if (c == '/')
            escapedBase += '\\';
        escapedBase += c;
    }
    EXPECT_EQ(testing::readText(file), R"({"account":"ada@example.org","base":")" + escapedBase
            + R"(","desktop_token":"desk-1","token":"session-desk-1"})");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(testPaths().dotOstrel()).permissions(), fs::perms::owner_all);

    // A plain http server on loopback is accepted, both by the form's check and by the transport.
    StandIn plain(/*tls=*/false);
    EXPECT_TRUE(ShareDesk::signInReady(plain.base()));
    EXPECT_FALSE(ShareDesk::signInReady("http://example.test"));
    ShareDesk::rememberLogin(plain.base(), "desk-2", testPaths(), *plain.transport(), FileManager::standard(), true);
    EXPECT_EQ(ShareDesk::signedBase(testPaths(), FileManager::standard()), plain.base());
    // The transport refuses on its own, so a caller that skips signInReady still cannot send a
    // token over plain http to another host.
    EXPECT_THAT([&] { ShareDesk::rememberLogin("http://example.test", "desk-3", testPaths(), *plain.transport(),
                          FileManager::standard(), true); },
        ThrowsError<ShareError>("transport: only https addresses are allowed"));
}

TEST_F(ShareEndToEnd, UploadsAFinishedTakeAsAWebCopyWithItsPosterAndAnnouncesTheLink)
{
    signInThroughTheBrowser();
    const auto take = recordTake();

    // Only the finished take is reported; the upload then runs by itself in the background until
    // the notice arrives.
    m_uploads->finishedQuick(take, testPaths(), FileManager::standard());
    ASSERT_TRUE(settled([&] { return !m_uploadNotices.empty(); }));

    // The test thread plays the main thread here, as it is the one that drains m_main.
    EXPECT_EQ(m_linkThread, std::this_thread::get_id());
    const auto row = testing::readQueue().at(0);
    EXPECT_EQ(row.state, "done");
    EXPECT_EQ(m_uploadNotices[0], (nlohmann::json {{"link", *row.shareLink}, {"path", take.string()}}));

    const auto puts = m_standIn.requestsTo("PUT", "/put/");
    // One upload for the movie and one for the poster, in that order.
    ASSERT_EQ(puts.size(), 2U);
    for (const auto& put : puts) {
        std::vector<std::string> names;
        for (const auto& header : put.headers)
            names.push_back(header.first);
        // The match is exact, so an extra header fails it. The session cookie must not travel to
        // the storage address, and the transport's default headers must be off.
        EXPECT_THAT(names, ::testing::UnorderedElementsAre("Host", "Content-Type", "Content-Length"));
    }
    // The body is written to a file again so that it can be probed as media: what counts is the
    // copy the service got, not the take on disk.
    const auto copy = testing::TestHome::path() / "uploaded.mp4";
    testing::writeText(copy, puts[0].body);
    const auto probed = testing::probe(copy);
    // Stops the test here if a stream is missing, since the lines below dereference the results.
    ASSERT_TRUE(probed && probed->first("video") && probed->first("audio"));
    EXPECT_EQ(probed->first("video")->codec, "h264");
    EXPECT_LE(probed->first("video")->width, 1920);
    EXPECT_EQ(probed->first("audio")->codec, "aac");
    // With the index ahead of the media data a browser can start playing before the whole file has
    // arrived.
    EXPECT_TRUE(testing::indexComesFirst(copy));
    EXPECT_EQ(puts[1].header("Content-Type"), "image/jpeg");
    const auto poster = testing::TestHome::path() / "poster.jpg";
    testing::writeText(poster, puts[1].body);
    const auto posterProbe = testing::probe(poster);
    // A JPEG probes as a single video stream, which is how its width can be read.
    ASSERT_TRUE(posterProbe && posterProbe->first("video"));
    EXPECT_EQ(posterProbe->first("video")->width, 640);

    const auto record = nlohmann::json::parse(m_standIn.requestsTo("POST", "/api/videos").at(0).body);
    EXPECT_EQ(record.at("title"), "take-2024-05-01-1430");
    EXPECT_EQ(record.at("duration"), 1);
    // The announced name is the take's own, although the bytes sent are a converted copy.
    const auto announced = nlohmann::json::parse(m_standIn.requestsTo("POST", "/api/upload").at(0).body);
    EXPECT_EQ(announced.at("filename"), "take-2024-05-01-1430.mp4");
}

TEST_F(ShareEndToEnd, AFailedVideoRecordAbortsItsObjectsAndRetriesTwoSecondsLater)
{
    signInThroughTheBrowser();
    const auto take = recordTake();
    // The record is the step after both uploads, so at this failure two objects already lie on the
    // service with no video to own them.
    m_standIn.service().fail({.method = "POST", .path = "/api/videos", .status = 500, .body = "database down"});
    const auto unixNow = [] { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); };
    const double before = unixNow();

    m_uploads->finishedQuick(take, testPaths(), FileManager::standard());
    // A pending timer is the sign that the failure has been handled. The fake timer does not fire
    // by itself, so the row stays failed and no retry disturbs the checks.
    ASSERT_TRUE(settled([&] { return m_timer.pending() == 1; }));
    const double after = unixNow();

    const auto row = testing::readQueue().at(0);
    EXPECT_EQ(row.state, "failed");
    EXPECT_EQ(row.lastError, "The share service could not take the request (HTTP 500): database down.");
    const auto aborts = m_standIn.requestsTo("POST", "/api/upload/abort");
    // Both objects are given back, the movie and the poster, each in a request of its own.
    ASSERT_EQ(aborts.size(), 2U);
    EXPECT_EQ(nlohmann::json::parse(aborts[0].body), (nlohmann::json {{"key", "object-1"}}));
    EXPECT_EQ(nlohmann::json::parse(aborts[1].body), (nlohmann::json {{"key", "object-2"}}));
    ASSERT_TRUE(row.nextAttemptUnix);
    // The exact moment of failure is unknown but lies between the two clock readings. The next
    // attempt must therefore fall between before + 2 and after + 2 seconds.
    EXPECT_GE(*row.nextAttemptUnix, before + 2);
    EXPECT_LE(*row.nextAttemptUnix, after + 2);
}

TEST_F(ShareEndToEnd, AnExpiredReusedLoginSaysSoAndIsForgottenOnlyWhileUnchanged)
{
    signInThroughTheBrowser();
    const auto take = recordTake();
    m_standIn.service().rejectSession("session-desk-1");
    // The empty desktop token asks for the saved login. The resume handler does nothing, so no
    // queue run can start beside this call.
    EXPECT_THAT([&] { (void)ShareDesk::shareFile(take, m_standIn.base(), "", std::nullopt, testPaths(), *m_transport,
                          FileManager::standard(), {.resume = [](const LegacyPaths&) {}}); },
        ThrowsError<ShareError>("The saved login expired. Sign in again before sharing."));
    EXPECT_FALSE(fs::exists(ShareDesk::sessionFile(testPaths())));

    signInThroughTheBrowser("desk-2");
    m_standIn.service().rejectSession("session-desk-2");
    // A new sign-in is saved while the refused request is still being answered. Waiting for
    // exactly this path puts the change after the old session was read and before its refusal
    // comes back.
    m_standIn.onRequest([&](const LoopbackHTTPRequest& request) {
        if (request.path == "/api/upload")
            testing::signIn(m_standIn.base(), "desk-new", "session-new");
    });
    EXPECT_THAT([&] { (void)ShareDesk::shareFile(take, m_standIn.base(), "", std::nullopt, testPaths(), *m_transport,
                          FileManager::standard(), {.resume = [](const LegacyPaths&) {}}); },
        ThrowsError<ShareError>("The saved login expired. Sign in again before sharing."));
    // The old login is reported as expired, but only that one may be removed; the new session has
    // to be left in place.
    EXPECT_EQ(ShareDesk::readSessionUnlocked(testPaths(), FileManager::standard())->token, "session-new");
}

TEST_F(ShareEndToEnd, ACancelDuringThePutAbortsTheUpload)
{
    signInThroughTheBrowser();
    const auto take = recordTake();
    // The cancel comes from inside the request, so the upload is surely under way. The id is read
    // from the queue because the service made the row itself.
    m_standIn.onRequest([&](const LoopbackHTTPRequest& request) {
        if (request.method == "PUT")
            m_uploads->cancel(testing::readQueue().at(0).id, testPaths(), FileManager::standard());
    });

    m_uploads->finishedQuick(take, testPaths(), FileManager::standard());
    // The abort and the row's new state are seen at different moments, so each has its own wait.
    // Checking the row straight after the abort could come too early.
    ASSERT_TRUE(settled([&] { return !m_standIn.requestsTo("POST", "/api/upload/abort").empty(); }));
    ASSERT_TRUE(settled([&] { return testing::readQueue().at(0).state == "cancelled"; }));
    // No video record may follow a cancel, or the service would list a video whose object was
    // given up.
    EXPECT_TRUE(m_standIn.requestsTo("POST", "/api/videos").empty());
}

TEST_F(ShareEndToEnd, ANewServiceRetakesARowLeftUploading)
{
    signInThroughTheBrowser();
    const auto take = recordTake();
    auto stray = testing::queuedJob("LEFT-OVER", take.string(), "Left over");
    stray.state = "uploading";
    stray.progress = 0.7;
    stray.base = m_standIn.base();
    testing::writeQueue({stray});

    // No take is reported here, so resume alone has to find the stray row and start it again.
    m_uploads->resume(testPaths());
    ASSERT_TRUE(settled([&] { return !m_uploadNotices.empty(); }));
    EXPECT_EQ(testing::readQueue().at(0).state, "done");
    // Exactly one record shows that the row was taken up once and not twice.
    EXPECT_THAT(m_standIn.requestsTo("POST", "/api/videos"), ::testing::SizeIs(1));
}

} // namespace
} // namespace ostrel
