/*
 * Follows uploadAndShare through its stages: announce the file, PUT it to the URL received, create
 * the video record, then ask for the link. When a stage fails or the share is cancelled, the
 * clean-up depends on how far it got, and the order of recorded calls is what the tests check. The
 * last two tests add a queue row that changes during the share, so recipients are read from disk
 * again and mailed in passes.
 */
#include "Share/ShareClient.hpp"

#include "Share/FakeShareService.hpp"
#include "Share/ShareError.hpp"
#include "Share/UploadGates.hpp"

#include "ErrorMatchers.hpp"
#include "ShareFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using testing::calls;
using testing::requestPath;
using testing::testPaths;
using testing::ThrowsError;
using ::testing::ElementsAre;

const std::string base = "https://share.test";

std::filesystem::path takeFile(const std::string& name = "take.mp4")
{
    // The content is 18 bytes long, which is the size expected in the announcement and in
    // Content-Length.
    const auto path = testing::TestHome::path() / "takes" / name;
    testing::writeText(path, "not really a movie");
    return path;
}

// Email, poster, job and callbacks stay unset, so a test adds just the part it is about.
ShareClient::UploadRequest uploadOf(const std::filesystem::path& file)
{
    ShareClient::UploadRequest request;
    request.session = "session-1";
    request.file = file;
    request.title = "Demo";
    request.durationSeconds = 12;
    return request;
}

nlohmann::json bodyOf(const ShareRequest& request)
{
    // A request without a body becomes JSON null, so a comparison fails with a readable difference
    // instead of a parse error.
    return nlohmann::json::parse(request.body.value_or("null"));
}

TEST(ShareClientUpload, TakesAMovieFromDiskToALink)
{
    FakeShareService service;
    auto request = uploadOf(takeFile());
    request.email = "bob@example.org";
    std::string created;
    request.onCreated = [&](const std::string& id) { created = id; };

    const auto result = ShareClient(base, service).uploadAndShare(request, FileManager::standard());

    EXPECT_EQ(result, (ShareClient::UploadResult {"https://share.test/v/video-1", "video-1", std::nullopt}));
    EXPECT_EQ(created, "video-1");
    const auto sent = service.requests();
    EXPECT_THAT(calls(sent), ElementsAre("POST /api/upload", "PUT /put/object-1", "POST /api/videos", "POST /api/share"));
    EXPECT_EQ(bodyOf(sent[0]), (nlohmann::json {{"contentType", "video/mp4"}, {"filename", "take.mp4"}, {"size", 18}}));
    // The exact map shows that no session cookie goes along with the PUT to the presigned URL.
    EXPECT_EQ(sent[1].headers, (std::map<std::string, std::string> {{"Content-Type", "video/mp4"}, {"Content-Length", "18"}}));
    // The record gets the public media URL from the announcement, not the one the file was PUT to.
    EXPECT_EQ(bodyOf(sent[2]), (nlohmann::json {{"duration", 12}, {"title", "Demo"}, {"url", "https://media.test/object-1"}}));
    EXPECT_EQ(bodyOf(sent[3]), (nlohmann::json {{"email", "bob@example.org"}, {"videoId", "video-1"}}));
    EXPECT_EQ(service.stored().at("object-1"), "not really a movie");
}

TEST(ShareClientUpload, CleansUpWhatTheServiceHoldsWhenAStageFails)
{
    {
        SCOPED_TRACE("upload answer without a key: nothing to abort");
        // The answer has both URLs but no key, so it is refused before the PUT.
        testing::ScriptedTransport transport([](const ShareRequest&) {
            return ShareResponse {200, R"({"presignedUrl":"https://up.test/x","videoUrl":"https://m.test/x"})"};
        });
        EXPECT_THAT([&] { (void)ShareClient(base, transport).uploadAndShare(uploadOf(takeFile()), FileManager::standard()); },
            ThrowsError<ShareError>("json: expected an upload"));
        EXPECT_THAT(calls(transport.requests()), ElementsAre("POST /api/upload"));
    }
    {
        SCOPED_TRACE("refused PUT: one abort of the video key");
        FakeShareService service;
        service.fail({.method = "PUT", .path = "/put/", .status = 403, .body = "expired signature"});
        // The error that reaches the caller is the one from the PUT; the abort that follows does
        // not replace it.
        EXPECT_THAT([&] { (void)ShareClient(base, service).uploadAndShare(uploadOf(takeFile()), FileManager::standard()); },
            ThrowsError<ShareError>("The share service could not take the request (HTTP 403): expired signature."));
        const auto sent = service.requests();
        EXPECT_THAT(calls(sent), ElementsAre("POST /api/upload", "PUT /put/object-1", "POST /api/upload/abort"));
        EXPECT_EQ(bodyOf(sent[2]), (nlohmann::json {{"key", "object-1"}}));
    }
    {
        SCOPED_TRACE("failed video record: video and poster keys aborted");
        FakeShareService service;
        service.fail({.method = "POST", .path = "/api/videos", .status = 500, .body = "down"});
        auto request = uploadOf(takeFile());
        // A poster adds its own announcement and PUT before the record is created, and so a second
        // key, object-2.
        request.thumbnail = std::string("jpeg bytes");
        EXPECT_THAT([&] { (void)ShareClient(base, service).uploadAndShare(request, FileManager::standard()); },
            ThrowsError<ShareError>("The share service could not take the request (HTTP 500): down."));
        const auto sent = service.requests();
        EXPECT_THAT(calls(sent), ElementsAre("POST /api/upload", "PUT /put/object-1", "POST /api/upload", "PUT /put/object-2",
                                     "POST /api/videos", "POST /api/upload/abort", "POST /api/upload/abort"));
        EXPECT_EQ(bodyOf(sent[4]).at("thumbnailUrl"), "https://media.test/object-2");
        // Both objects were stored but no record refers to them, so each key gets its own abort,
        // the video's first.
        EXPECT_EQ(bodyOf(sent[5]), (nlohmann::json {{"key", "object-1"}}));
        EXPECT_EQ(bodyOf(sent[6]), (nlohmann::json {{"key", "object-2"}}));
    }
}

TEST(ShareClientUpload, StopsAtEachCancellationCheckWithItsOwnCleanUp)
{
    // The clean-up changes with the stage. Before a record exists the uploaded object is aborted;
    // once it exists the video is left in place and nothing is undone; once a link has been made
    // it is revoked with a DELETE.
    const struct {
        const char* label;
        std::string cancelAfter; // the request after which the share is cancelled
        std::vector<std::string> calls;
        bool cancelled;
    } cases[] = {
        {"after the PUT", "PUT /put/object-1",
            {"POST /api/upload", "PUT /put/object-1", "POST /api/upload/abort"}, true},
        {"after the record", "POST /api/videos",
            {"POST /api/upload", "PUT /put/object-1", "POST /api/videos"}, true},
        {"after the link", "POST /api/share",
            {"POST /api/upload", "PUT /put/object-1", "POST /api/videos", "POST /api/share", "DELETE /api/share"}, true},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        FakeShareService service;
        bool cancelled = false;
        // The flag is set while the named request is being handled, so that request still
        // completes and the client notices at its next check.
        service.onRequest([&](const ShareRequest& sent) {
            if (sent.method + " " + requestPath(sent) == entry.cancelAfter)
                cancelled = true;
        });
        auto request = uploadOf(takeFile());
        request.cancelled = [&] { return cancelled; };
        std::optional<std::string> created;
        request.onCreated = [&](const std::string& id) { created = id; };
        EXPECT_THAT([&] { (void)ShareClient(base, service).uploadAndShare(request, FileManager::standard()); },
            ThrowsError<ShareError>("cancelled"));
        EXPECT_EQ(calls(service.requests()), entry.calls);
        // onCreated runs as soon as the record exists, even when the cancellation is noticed right
        // after it. Of the three cases, only the one cancelled after the PUT reports no id.
        EXPECT_EQ(created.has_value(), entry.cancelAfter != "PUT /put/object-1");
    }
}

TEST(ShareClientUpload, KeepsTheLinkWhenTheRevokeOfACancelledShareFails)
{
    FakeShareService service;
    service.fail({.method = "DELETE", .path = "/api/share", .status = 500});
    bool cancelled = false;
    // The flag must stay set once raised, hence the "or" with its old value. It goes up with the
    // POST that makes the link, so the client goes on to revoke it.
    service.onRequest([&](const ShareRequest& sent) { cancelled = cancelled || requestPath(sent) == "/api/share"; });
    auto request = uploadOf(takeFile());
    request.cancelled = [&] { return cancelled; };

    // With the revoke refused, the link still works at the service. It is returned to the caller
    // instead of being lost behind "cancelled".
    EXPECT_EQ(ShareClient(base, service).uploadAndShare(request, FileManager::standard()).link, "https://share.test/v/video-1");
    EXPECT_EQ(calls(service.requests()).back(), "DELETE /api/share");
}

TEST(ShareClientUpload, MailsTheJobsRecipientAndThoseAddedWhileItRuns)
{
    const auto file = takeFile();
    auto job = testing::queuedJob("JOB-1", file.string());
    job.email = "  ann@example.org ";
    testing::writeQueue({job});
    FakeShareService service;
    service.setEmailError("cat@example.org", "bounced");
    int shares = 0;
    service.onRequest([&](const ShareRequest& sent) {
        // The counter moves only for /api/share, because the left side is tested first. The two
        // recipients are thus added once, during the first share.
        if (requestPath(sent) != "/api/share" || ++shares != 1)
            return;
        auto rows = testing::readQueue();
        // Written to the queue on disk, as another part of the app would do it. The running share
        // finds them only by reading the row again.
        rows[0].pendingEmails = {"bob@example.org", "cat@example.org"};
        testing::writeQueue(rows);
    });
    auto request = uploadOf(file);
    request.email = "other@example.org";
    request.jobID = "JOB-1";
    const auto paths = testPaths();
    // The request holds a pointer, so the local has to live until uploadAndShare returns.
    request.paths = &paths;

    const auto result = ShareClient(base, service).uploadAndShare(request, FileManager::standard());

    // One bounced address does not fail the share; its error is handed back next to the link.
    EXPECT_EQ(result.emailError, "bounced");
    std::vector<std::string> mailed;
    for (const auto& sent : service.requests()) {
        if (requestPath(sent) == "/api/share")
            mailed.push_back(bodyOf(sent).at("email"));
    }
    EXPECT_THAT(mailed, ElementsAre("ann@example.org", "bob@example.org", "cat@example.org"));
    const auto row = testing::readQueue().at(0);
    // The row ends with the recipient mailed last, and the pending list has been emptied.
    EXPECT_EQ(row.email, "cat@example.org");
    EXPECT_TRUE(row.pendingEmails.empty());
    // The gate remembers who was mailed for a job and ignores case, so ANN matches ann.
    EXPECT_TRUE(UploadEmailGate::shared().contains("JOB-1", "ANN@example.org"));
    // The gate is shared by the whole process, so an entry left behind would still be there for
    // later tests.
    UploadEmailGate::shared().clear("JOB-1");
}

TEST(ShareClientUpload, StopsMailingAfterEightPassesAndKeepsTheRestOwed)
{
    const auto file = takeFile();
    testing::writeQueue({testing::queuedJob("JOB-2", file.string())});
    FakeShareService service;
    int added = 0;
    service.onRequest([&](const ShareRequest& sent) {
        if (requestPath(sent) != "/api/share")
            return;
        auto rows = testing::readQueue();
        // Each share request adds one more recipient, so the pending list would not run empty by
        // itself.
        rows[0].pendingEmails.push_back("r" + std::to_string(++added) + "@example.org");
        testing::writeQueue(rows);
    });
    auto request = uploadOf(file);
    request.jobID = "JOB-2";
    const auto paths = testPaths();
    request.paths = &paths;

    // The first share adds r1. Pass one mails r1 and adds r2, and so on until pass eight mails r8
    // and adds r9. There the client stops, with r9 not mailed.
    const auto result = ShareClient(base, service).uploadAndShare(request, FileManager::standard());

    // Reaching the limit is not a failure of the share: the result comes back normally and its
    // email error tells the caller that someone is still owed a mail.
    EXPECT_EQ(result.emailError, "A recipient was added during the share.");
    EXPECT_EQ(added, 9); // the first share and eight passes of one new recipient each
    const auto row = testing::readQueue().at(0);
    // The unmailed address is kept in the row, so it is not lost when the share returns.
    EXPECT_EQ(row.email, "r9@example.org");
    UploadEmailGate::shared().clear("JOB-2");
}

} // namespace
} // namespace ostrel
