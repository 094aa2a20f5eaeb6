/*
 * Checks the upload queue from its JSON file up to the text shown for a row. Reading tells
 * missing, damaged and usable files apart, and saving refuses to overwrite damage. The edits take
 * a list of rows and return a changed one, so most tests compare values and touch no file. The
 * gates are the exception: they are shared by the whole process, and enqueue and nextDue work with
 * them, so marks have to be cleared again.
 */
#include "Share/UploadQueue.hpp"

#include "Share/ShareError.hpp"
#include "Share/UploadGates.hpp"

#include "ErrorMatchers.hpp"
#include "ShareFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using testing::queuedJob;
using testing::ThrowsError;
using Kind = UploadQueue::QueueFile::Kind;

const auto epoch = std::chrono::system_clock::time_point {};
std::chrono::system_clock::time_point at(double seconds)
{
    return epoch + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
}

std::filesystem::path queueFile()
{
    return UploadDesk::file(testing::testPaths());
}

TEST(UploadQueue, TellsAMissingFileFromADamagedOneAndNeverReplacesDamage)
{
    EXPECT_EQ(UploadQueue::read(queueFile(), FileManager::standard()).kind, Kind::missing);
    testing::writeText(queueFile(), "[]");
    EXPECT_EQ(UploadQueue::read(queueFile(), FileManager::standard()).kind, Kind::value);

    // One bad row spoils the whole file: the first case has a complete row a before the broken b,
    // and still nothing is loaded. A file of blanks gets its own message.
    const struct {
        const char* label;
        const char* text;
        const char* problem;
    } damaged[] = {
        {"second row without title", R"([{"id":"a","path":"p","title":"t"},{"id":"b","path":"p"}])",
            "upload-queue.json is damaged and was not replaced"},
        {"fractional duration", R"([{"id":"a","path":"p","title":"t","durationSeconds":1.5}])",
            "upload-queue.json is damaged and was not replaced"},
        {"not an array", R"({"rows":[]})", "upload-queue.json is damaged and was not replaced"},
        {"not JSON", "[{", "upload-queue.json is damaged and was not replaced"},
        {"empty", "  \n", "upload-queue.json is empty and was not replaced"},
    };
    for (const auto& entry : damaged) {
        SCOPED_TRACE(entry.label);
        testing::writeText(queueFile(), entry.text);
        const auto read = UploadQueue::read(queueFile(), FileManager::standard());
        EXPECT_EQ(read.kind, Kind::damaged);
        EXPECT_EQ(read.problem, entry.problem);
        EXPECT_TRUE(UploadQueue::load(queueFile(), FileManager::standard()).empty());
        // A save looks at what is on disk first and throws rather than write over it. Otherwise
        // the empty list that load gives for a damaged file could be saved back and the rows lost.
        EXPECT_THAT([] { UploadQueue::save({queuedJob("x", "p")}, queueFile(), FileManager::standard()); },
            ThrowsError<ShareError>(entry.problem));
        EXPECT_EQ(testing::readText(queueFile()), entry.text);
    }
}

TEST(UploadQueue, ReadsDefaultsAndWritesAbsentFieldsAsNoKey)
{
    testing::writeText(queueFile(), R"([{"id":"a","path":"/t.mp4","title":"T","email":null,"extra":1}])");
    const auto rows = UploadQueue::load(queueFile(), FileManager::standard());
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0], queuedJob("a", "/t.mp4", "T"));

    auto job = rows[0];
    job.nextAttemptUnix = 12.5;
    job.durationSeconds = 3;
    UploadQueue::save({job}, queueFile(), FileManager::standard());
    const auto text = testing::readText(queueFile());
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const auto written = nlohmann::json::parse(text).at(0);
    // No key is written for an absent optional or an empty pendingEmails. The list is alphabetical
    // because nlohmann::json sorts object keys. Counts must be written as integers, since a
    // fractional duration reads as damage.
    std::vector<std::string> keys;
    for (const auto& item : written.items())
        keys.push_back(item.key());
    EXPECT_THAT(keys, ::testing::ElementsAre("attempts", "durationSeconds", "id", "manual", "nextAttemptUnix", "path",
                          "progress", "state", "title"));
    EXPECT_TRUE(written.at("attempts").is_number_integer());
    EXPECT_TRUE(written.at("durationSeconds").is_number_integer());
    EXPECT_TRUE(written.at("progress").is_number_float());
    EXPECT_EQ(UploadQueue::load(queueFile(), FileManager::standard()), (UploadQueue::Jobs {job}));
}

TEST(UploadQueue, EnqueueReusesALinkedRowReopensAnOpenOneOrAppends)
{
    auto linked = queuedJob("L", "/a.mp4");
    linked.state = "done";
    linked.shareLink = "https://s/1";
    auto cancelled = queuedJob("C", "/b.mp4");
    cancelled.state = "cancelled";
    auto failed = queuedJob("F", "/c.mp4");
    failed.state = "failed";
    failed.attempts = 2;
    failed.lastError = "boom";
    failed.nextAttemptUnix = 40;
    auto revoked = queuedJob("R", "/d.mp4");
    revoked.state = "revoked";
    revoked.email = "old@example.org";
    revoked.pendingEmails = {"x@example.org"};
    UploadCancelGate::shared().mark("R");
    UploadEmailGate::shared().mark("R", "old@example.org");
    const UploadQueue::Jobs rows {linked, cancelled, failed, revoked};

    // A row with a link comes back untouched; the new title, id, duration and recipient are all
    // ignored.
    const auto reused = UploadQueue::enqueue(rows, "/a.mp4", "New", 5, "NEW", std::nullopt, true, std::nullopt, "z@example.org");
    EXPECT_EQ(reused.jobs, rows);
    EXPECT_EQ(reused.job, linked);

    // A cancelled row is not reopened: a fifth row is appended beside it. Base and account are
    // stored with their spaces, while a blank email becomes nullopt.
    const auto appended = UploadQueue::enqueue(rows, "/b.mp4", "B", std::nullopt, "NEW", "  https://s/ ", false, " Acct ", "  ");
    ASSERT_EQ(appended.jobs.size(), 5U);
    EXPECT_EQ(appended.job.id, "NEW");
    EXPECT_EQ(appended.job.base, "  https://s/ ");
    EXPECT_EQ(appended.job.account, " Acct ");
    EXPECT_EQ(appended.job.email, std::nullopt);

    // Reopening clears the error but keeps attempts and the retry time, so asking again does not
    // reset the growing delay between attempts.
    const auto reopened = UploadQueue::enqueue(rows, "/c.mp4", "C2", std::nullopt, "NEW", std::nullopt, false, std::nullopt, std::nullopt);
    EXPECT_EQ(reopened.job.id, "F");
    EXPECT_EQ(reopened.job.state, "queued");
    EXPECT_EQ(reopened.job.lastError, std::nullopt);
    EXPECT_EQ(reopened.job.attempts, 2);
    EXPECT_EQ(reopened.job.nextAttemptUnix, 40);
    EXPECT_EQ(reopened.job.title, "C2");

    // A manual share starts afresh: the new recipient replaces the old ones, and the cancel and
    // email marks for R are removed. A leftover cancel mark would count the new attempt as
    // cancelled.
    const auto manual = UploadQueue::enqueue(rows, "/d.mp4", "D", std::nullopt, "NEW", std::nullopt, true, std::nullopt, " new@example.org ");
    EXPECT_EQ(manual.job.state, "queued");
    EXPECT_EQ(manual.job.email, "new@example.org");
    EXPECT_TRUE(manual.job.pendingEmails.empty());
    EXPECT_FALSE(UploadCancelGate::shared().contains("R"));
    EXPECT_FALSE(UploadEmailGate::shared().contains("R", "old@example.org"));
}

TEST(UploadQueue, EditsRowsByTheirRules)
{
    auto job = queuedJob("a", "/take/a.mp4");
    UploadQueue::Jobs rows {job};
    rows = UploadQueue::begin(rows, "a");
    EXPECT_EQ(rows[0].state, "uploading");
    EXPECT_EQ(rows[0].progress, 0.05);
    // Progress is capped at 1, and a row that is not uploading ignores it, so the queued job stays
    // at 0.
    EXPECT_EQ(UploadQueue::setProgress(rows, "a", 1.7)[0].progress, 1);
    EXPECT_EQ(UploadQueue::setProgress(UploadQueue::Jobs {job}, "a", 0.5)[0].progress, 0);

    // The third failure waits 2 to the power of 3, or 8 s: 100 + 8 gives 108.
    for (int i = 0; i < 3; ++i)
        rows = UploadQueue::fail(rows, "a", "upload rejected", at(100));
    EXPECT_EQ(rows[0].attempts, 3);
    EXPECT_EQ(rows[0].nextAttemptUnix, 108);
    EXPECT_EQ(rows[0].lastError, "upload rejected");

    auto cancelledRows = UploadQueue::cancel(rows, "a");
    EXPECT_EQ(cancelledRows[0].state, "cancelled");
    // A failure that arrives after a cancel changes nothing, so the row does not go back into the
    // retries.
    EXPECT_EQ(UploadQueue::fail(cancelledRows, "a", "x", at(0)), cancelledRows);

    // The link is trimmed and a blank error counts as none. A blank link leaves the rows as they
    // were, so spaces cannot pass for a share.
    auto linked = UploadQueue::replaceLink(rows, "a", "  https://s/v  ", "   ");
    EXPECT_EQ(linked[0].state, "done");
    EXPECT_EQ(linked[0].shareLink, "https://s/v");
    EXPECT_EQ(linked[0].lastError, std::nullopt);
    EXPECT_EQ(UploadQueue::replaceLink(rows, "a", "   ", std::nullopt), rows);
    // Cancelling touches neither a done nor a revoked row.
    EXPECT_EQ(UploadQueue::cancel(linked, "a")[0].state, "done");
    auto revoked = UploadQueue::revokeLink(linked, "a");
    EXPECT_EQ(revoked[0].state, "revoked");
    EXPECT_EQ(revoked[0].shareLink, std::nullopt);
    EXPECT_EQ(UploadQueue::cancel(revoked, "a"), revoked);

    // Only the first move covers the row's folder, so /take/a.mp4 becomes /moved/a.mp4.
    const std::vector<TakeLayout::Move> moves {{"/take", "/moved", "moved"}, {"/other", "/x", "missing"}, {"/same", "/same", "moved"}};
    EXPECT_EQ(UploadQueue::followMoves(rows, moves)[0].path, "/moved/a.mp4");
    EXPECT_EQ(UploadQueue::retitle(rows, "/take/a.mp4", "  New  ")[0].title, "New");
    EXPECT_EQ(UploadQueue::retitle(rows, "/take/a.mp4", "  "), rows);
}

TEST(UploadQueue, MatchesAccountsIgnoringCaseAndAccents)
{
    auto renee = queuedJob("a", "/p");
    renee.account = "Renée";
    auto none = queuedJob("b", "/p");
    // Case, accents and outer spaces are ignored. A blank account allows the row, and a row
    // without an account allows anyone.
    EXPECT_TRUE(UploadQueue::accountAllows(renee, "  RENEE "));
    EXPECT_FALSE(UploadQueue::accountAllows(renee, "bob"));
    EXPECT_TRUE(UploadQueue::accountAllows(renee, "  "));
    EXPECT_TRUE(UploadQueue::accountAllows(none, "bob"));

    const auto claimed = UploadQueue::claimAccount({renee, none}, " renee ", "  New@Mail ");
    EXPECT_EQ(claimed[0].account, "new@mail");
    EXPECT_EQ(claimed[1].account, std::nullopt);
}

TEST(UploadQueue, MergesAManualRecipientAndListsWhoIsOwed)
{
    std::optional<std::string> email = "A@x";
    std::vector<std::string> pending {"b@x", "C@x"};
    // c@x becomes the main address and its other spelling C@x leaves pending, so the same person
    // is not owed twice. The former A@x goes to the end of the list.
    UploadQueue::mergeManualRecipient(email, pending, " c@x ");
    EXPECT_EQ(email, "c@x");
    EXPECT_THAT(pending, ::testing::ElementsAre("b@x", "A@x"));

    auto job = queuedJob("a", "/p");
    job.email = "  x@y ";
    job.pendingEmails = {"X@Y", "", "y@z"};
    EXPECT_THAT(UploadJob::owedEmails(job), ::testing::ElementsAre("x@y", "y@z"));
}

TEST(UploadQueue, FindsAnExistingLinkByBaseAndAccount)
{
    auto job = queuedJob("a", "/p");
    job.state = "done";
    job.shareLink = "L";
    job.base = "https://s.test/";
    job.account = "ada";
    const UploadQueue::Jobs rows {job};
    // Spaces and the trailing slash of the base do not matter, but its case does, so S.test finds
    // nothing. The account is compared without regard to case.
    EXPECT_EQ(UploadQueue::existingLink(rows, "/p", " https://s.test ", "ADA"), "L");
    EXPECT_EQ(UploadQueue::existingLink(rows, "/p", "https://S.test", std::nullopt), std::nullopt);
    EXPECT_EQ(UploadQueue::existingLink(rows, "/p", "", std::nullopt), std::nullopt);
    EXPECT_EQ(UploadQueue::existingLink(rows, "/p", "https://s.test", "bob"), std::nullopt);
}

TEST(UploadQueue, WaitsTwiceAsLongAfterEachFailureUpToAMinute)
{
    // The wait is 2 to the power of the failures, at least 2 s and at most 60 s: 5 gives 32, while
    // 6 would give 64 and is cut to 60. The 1000 makes sure that a large count is capped too and
    // does not overflow.
    const std::pair<std::int64_t, double> delays[] = {{0, 2}, {1, 2}, {2, 4}, {5, 32}, {6, 60}, {1000, 60}};
    for (const auto& [failures, seconds] : delays) {
        SCOPED_TRACE(failures);
        EXPECT_EQ(UploadQueue::delaySeconds(failures), seconds);
    }
}

TEST(UploadQueue, PicksTheDueRowAndDropsItsChangesWhenNoneIsDue)
{
    auto failed = queuedJob("F", "/f");
    failed.state = "failed";
    failed.nextAttemptUnix = 100;
    failed.lastError = "x";
    auto manual = queuedJob("M", "/m");
    manual.manual = true;
    // F is due, as 100 counts as reached, but automatic uploads are off, so the manual M is
    // picked. F is still put back to queued with its error cleared, and the caller gets that
    // change in due->jobs.
    const auto due = UploadQueue::nextDue({failed, manual}, at(100), /*automatic=*/false, std::nullopt);
    ASSERT_TRUE(due);
    EXPECT_EQ(due->job.id, "M");
    EXPECT_EQ(due->jobs[0].state, "queued");
    EXPECT_EQ(due->jobs[0].lastError, std::nullopt);

    auto leftover = queuedJob("U", "/u");
    leftover.state = "uploading";
    // Neither row is manual, so nothing is picked and no list comes back to be saved. With
    // automatic on, a row left in uploading is taken again.
    EXPECT_EQ(UploadQueue::nextDue({queuedJob("A", "/a"), leftover}, at(0), false, std::nullopt), std::nullopt);
    const auto retaken = UploadQueue::nextDue({leftover}, at(0), true, std::nullopt);
    ASSERT_TRUE(retaken);
    EXPECT_EQ(retaken->job.id, "U");

    // A mark in the direct gate keeps the row from being picked. It is cleared afterwards because
    // later tests use the same gate.
    UploadDirectGate::shared().mark("U");
    EXPECT_EQ(UploadQueue::nextDue({leftover}, at(0), true, std::nullopt), std::nullopt);
    UploadDirectGate::shared().clear("U");

    auto theirs = queuedJob("T", "/t");
    theirs.account = "alice";
    EXPECT_EQ(UploadQueue::nextDue({theirs}, at(0), true, "bob"), std::nullopt);
    EXPECT_TRUE(UploadQueue::nextDue({theirs}, at(0), true, "ALICE"));
}

TEST(UploadQueue, TimesTheSoonestRetryOfAnEligibleRow)
{
    auto soon = queuedJob("a", "/a");
    soon.state = "failed";
    soon.nextAttemptUnix = 130;
    auto now = soon;
    now.nextAttemptUnix = 100;
    // 130 - 100 leaves 30 s. A time already reached is not counted, and alone it gives nullopt.
    EXPECT_EQ(UploadQueue::soonestRetry({soon, now}, at(100), true, true, std::nullopt), 30);
    EXPECT_EQ(UploadQueue::soonestRetry({now}, at(100), true, true, std::nullopt), std::nullopt);
    EXPECT_EQ(UploadQueue::soonestRetry({soon}, at(100), true, false, std::nullopt), std::nullopt);
    // A missing choice counts as yes, but a stored yes cannot switch uploads on when the first
    // argument is false.
    EXPECT_TRUE(UploadQueue::autoUploadEnabled(true, std::nullopt));
    EXPECT_FALSE(UploadQueue::autoUploadEnabled(true, false));
    EXPECT_FALSE(UploadQueue::autoUploadEnabled(false, true));
}

TEST(UploadQueue, SaysInOneLineWhereARowStands)
{
    const auto row = [](std::string state, std::optional<std::string> link, std::optional<std::string> error, double progress = 0) {
        auto job = queuedJob("a", "/p");
        job.state = std::move(state);
        job.shareLink = std::move(link);
        job.lastError = std::move(error);
        job.progress = progress;
        return job;
    };
    // The percentage is rounded and held within 0 to 100: 0.125 is 12.5 and shows as 13, 1.7 shows
    // as 100. A failed row with a link and no error reads as shared, and an unknown state is shown
    // as it is.
    const struct {
        UploadJob job;
        const char* line;
    } cases[] = {
        {row("queued", std::nullopt, std::nullopt), "Waiting to upload"},
        {row("uploading", std::nullopt, std::nullopt, 0.125), "Uploading 13%"},
        {row("uploading", std::nullopt, std::nullopt, 1.7), "Uploading 100%"},
        {row("uploading", std::nullopt, std::nullopt, -1), "Uploading 0%"},
        {row("done", std::nullopt, std::nullopt), "Shared"},
        {row("done", "L", std::nullopt), "Shared L"},
        {row("done", "L", " late "), "Still shared L. late"},
        {row("done", std::nullopt, "late"), "Still shared. late"},
        {row("failed", "L", std::nullopt), "Shared L"},
        {row("failed", std::nullopt, "   "), "Upload failed. Retrying."},
        {row("failed", std::nullopt, "http 500: x"), "Upload failed. http 500: x"},
        {row("cancelled", "L", std::nullopt), "Upload cancelled"},
        {row("revoked", std::nullopt, std::nullopt), "Link revoked"},
        {row("paused", std::nullopt, std::nullopt), "paused"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.line);
        EXPECT_EQ(UploadQueue::statusLine(entry.job), entry.line);
    }
}

TEST(UploadGates, KeepIdsAndRecipientsByTheirOwnRules)
{
    auto& email = UploadEmailGate::shared();
    email.mark("g1", "   ");
    EXPECT_FALSE(email.contains("g1", ""));
    email.mark("g1", "  Ann@Example.org ");
    EXPECT_TRUE(email.contains("g1", "ann@example.org"));
    email.unmark("g1", "ANN@example.org");
    EXPECT_FALSE(email.contains("g1", "ann@example.org"));

    // The direct gate ignores an empty id but the cancel gate keeps it, so it has to be cleared
    // again for later tests.
    UploadDirectGate::shared().mark("");
    EXPECT_FALSE(UploadDirectGate::shared().contains(""));
    UploadCancelGate::shared().mark("");
    EXPECT_TRUE(UploadCancelGate::shared().contains(""));
    UploadCancelGate::shared().clear("");
}

} // namespace
} // namespace ostrel
