/*
 * Runs the UploadDesk queue and settings operations against files in a test home and reads those
 * files back to see what was kept. Most tests seed rows with writeQueue, make their calls, then
 * check readQueue or the raw text. FakeFileManager stands in where the number of writes matters.
 * The cancel gate is shared by the whole process, so a mark made here has to be gone before the
 * test ends.
 */
#include "Share/UploadDeskBookkeeping.hpp"

#include "Share/ShareError.hpp"
#include "Share/UploadGates.hpp"
#include "Platform/Keychain/FakeKeychain.hpp"
#include "Support/FakeFileManager.hpp"

#include "ShareFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <mutex>

namespace ostrel {
namespace {

using testing::queuedJob;
using testing::readQueue;
using testing::testPaths;
using testing::writeQueue;
namespace fs = std::filesystem;

TEST(UploadDeskBookkeeping, NormalisesBasesAndFindsATakesRows)
{
    EXPECT_EQ(UploadDesk::normalizeBase("  x///  "), "x");
    EXPECT_EQ(UploadDesk::normalizeBase("///"), "");
    EXPECT_EQ(UploadDesk::normalizeBase("a/b/"), "a/b");

    // The first two rows sit on the same path but must be passed over: one is cancelled although
    // it has a video, the other has an empty video id.
    auto cancelled = queuedJob("a", "/t");
    cancelled.state = "cancelled";
    cancelled.videoId = "v-cancelled";
    auto noVideo = queuedJob("b", "/t");
    noVideo.videoId = "";
    auto other = queuedJob("c", "/t");
    other.videoId = "v-other";
    other.base = "https://b/";
    other.account = "ALICE";
    writeQueue({cancelled, noVideo, other});
    const auto& files = FileManager::standard();
    EXPECT_EQ(UploadDesk::existingVideoID("/t", "https://b", testPaths(), " alice ", files), "v-other");
    EXPECT_EQ(UploadDesk::existingVideoID("/t", "https://B", testPaths(), std::nullopt, files), std::nullopt);
    EXPECT_EQ(UploadDesk::existingVideoID("/t", "", testPaths(), std::nullopt, files), std::nullopt);
}

TEST(UploadDeskBookkeeping, ClaimsARowForAManualShare)
{
    auto revoked = queuedJob("r", "/t");
    revoked.state = "revoked";
    revoked.email = "old@x";
    revoked.nextAttemptUnix = 5;
    revoked.progress = 0.3;
    auto done = queuedJob("d", "/u");
    done.state = "done";
    done.email = "a@x";
    writeQueue({revoked, done});
    UploadCancelGate::shared().mark("r");

    {
        // As the share of a take claims it: under the lock it holds around its own search.
        const std::scoped_lock lock(UploadFileLock::shared());
        // Claiming takes the revoked row back to queued and makes it manual, dropping the old
        // recipient, progress, retry time and cancel mark. A mark left behind would make
        // shareWasCancelled answer true for the reopened share.
        UploadDesk::claimInFlightUnlocked("r", std::nullopt, testPaths(), FileManager::standard());
        UploadDesk::claimInFlightUnlocked("d", "b@x", testPaths(), FileManager::standard());
    }

    const auto rows = readQueue();
    EXPECT_EQ(rows[0].state, "queued");
    EXPECT_TRUE(rows[0].manual);
    EXPECT_EQ(rows[0].email, "");
    EXPECT_EQ(rows[0].progress, 0);
    EXPECT_EQ(rows[0].nextAttemptUnix, std::nullopt);
    EXPECT_FALSE(UploadCancelGate::shared().contains("r"));
    // A finished row keeps its state. The new recipient b@x takes the email field and a@x moves to
    // pendingEmails, so the earlier address is still owed.
    EXPECT_EQ(rows[1].state, "done");
    EXPECT_EQ(rows[1].email, "b@x");
    EXPECT_THAT(rows[1].pendingEmails, ::testing::ElementsAre("a@x"));
}

TEST(UploadDeskBookkeeping, AnswersCancellationAndTheFreshRecipient)
{
    auto job = queuedJob("j", "/t");
    job.email = "  file@x ";
    writeQueue({job});
    const auto url = UploadDesk::file(testPaths());
    // A mark alone is enough: no row has this id, yet the share counts as cancelled.
    UploadCancelGate::shared().mark("nowhere");
    EXPECT_TRUE(UploadDesk::shareWasCancelled("nowhere", url, FileManager::standard()));
    UploadCancelGate::shared().clear("nowhere");
    EXPECT_FALSE(UploadDesk::shareWasCancelled("j", url, FileManager::standard()));

    auto stale = job;
    stale.email = "memory@x";
    // The file wins over the copy in memory, and its address comes back trimmed.
    EXPECT_EQ(UploadDesk::freshEmail(stale, url, FileManager::standard()), "file@x");
    auto unknown = queuedJob("u", "/t");
    unknown.email = "   ";
    EXPECT_EQ(UploadDesk::freshEmail(unknown, url, FileManager::standard()), std::nullopt);

    UploadDesk::keepOwed("j", {"one@x"}, testPaths(), FileManager::standard());
    EXPECT_EQ(readQueue()[0].email, "one@x");
    EXPECT_TRUE(readQueue()[0].pendingEmails.empty());
}

TEST(UploadDeskBookkeeping, FollowsMovesAndTitlesAndWritesOnlyWhatItSays)
{
    writeQueue({queuedJob("j", "/old/t.mp4")});
    FakeFileManager files;
    EXPECT_FALSE(UploadDesk::followMoves({{"/elsewhere", "/x", "moved"}}, testPaths(), files));
    EXPECT_EQ(files.calls(FileOperation::write), 0);
    EXPECT_TRUE(UploadDesk::followMoves({{"/old", "/new", "moved"}}, testPaths(), files));
    EXPECT_EQ(readQueue()[0].path, "/new/t.mp4");
    // Writes are counted over the whole life of files, so the 2 covers the move as well as this
    // retitle, for which no row has a matching path.
    UploadDesk::retitle("/nothing", "T", testPaths(), files);
    EXPECT_EQ(files.calls(FileOperation::write), 2);
}

TEST(UploadDeskBookkeeping, QueuesARecordingAndHandsASaveFailureOn)
{
    const auto job = UploadDesk::enqueueRecording("/take.mp4", testPaths(), "Take", 4, " https://s.test/ ", false, "ada",
        std::nullopt, FileManager::standard(), "ID-1");
    EXPECT_EQ(job.base, "https://s.test");
    EXPECT_EQ(readQueue(), (UploadQueue::Jobs {job}));

    // An array holding a row without id, path or title counts as damage. The save then throws
    // instead of replacing the file, so its text must survive unchanged.
    testing::writeText(UploadDesk::file(testPaths()), "[{}]");
    EXPECT_THROW((void)UploadDesk::enqueueRecording("/take.mp4", testPaths(), "Take", 4, "b", false, std::nullopt,
                     std::nullopt, FileManager::standard(), "ID-2"),
        ShareError);
    EXPECT_EQ(testing::readText(UploadDesk::file(testPaths())), "[{}]");
}

TEST(UploadDeskBookkeeping, StoresTheAutomaticUploadChoiceBesideOtherKeys)
{
    FakeKeychain keychain;
    const auto settings = testPaths().settingsFile();
    // Here nullopt means that no choice is stored, which differs from a stored false. From
    // saveAutoUpload nullopt means success, and a failure comes back as text.
    EXPECT_EQ(UploadDesk::storedAutoUpload(testPaths(), FileManager::standard()), std::nullopt);
    EXPECT_EQ(UploadDesk::saveAutoUpload(false, testPaths(), FileManager::standard(), keychain), std::nullopt);
    EXPECT_EQ(nlohmann::json::parse(testing::readText(settings)),
        (nlohmann::json {{"auto_upload", false}, {"folder", testPaths().dotOstrel().string()}}));
    EXPECT_EQ(fs::status(settings).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(UploadDesk::storedAutoUpload(testPaths(), FileManager::standard()), false);

    // The string "true" is not a boolean, so it reads as no choice; saving replaces it and leaves
    // folder and other alone.
    testing::writeText(settings, R"({"folder":"/rec","other":1,"auto_upload":"true"})");
    EXPECT_EQ(UploadDesk::storedAutoUpload(testPaths(), FileManager::standard()), std::nullopt);
    EXPECT_EQ(UploadDesk::saveAutoUpload(true, testPaths(), FileManager::standard(), keychain), std::nullopt);
    EXPECT_EQ(nlohmann::json::parse(testing::readText(settings)),
        (nlohmann::json {{"auto_upload", true}, {"folder", "/rec"}, {"other", 1}}));

    testing::writeText(settings, "[1]");
    EXPECT_EQ(UploadDesk::saveAutoUpload(true, testPaths(), FileManager::standard(), keychain),
        "settings.json is damaged and was not replaced");
    EXPECT_EQ(testing::readText(settings), "[1]");
}

} // namespace
} // namespace ostrel
