/*
 * Runs one row of the upload queue from choice to written outcome. Under the file lock it picks a
 * due row and marks it begun, then lets go of the lock while the requests run and takes it again
 * to write what came of them. Because other operations may change the file in between, the later
 * writes load it again and find the row by id instead of saving the earlier list. Both ways of
 * sharing report failure by throwing, and the catch block at the end of the step turns the
 * exception into a cancelled or a failed row.
 */
#include "Share/UploadStep.hpp"

#include "Home/LegacyPaths.hpp"
#include "Share/ShareClient.hpp"
#include "Share/ShareDefaults.hpp"
#include "Share/ShareDeskSession.hpp"
#include "Share/ShareDeskTake.hpp"
#include "Share/ShareDeskVideos.hpp"
#include "Share/ShareError.hpp"
#include "Share/CurlShareTransport.hpp"
#include "Share/UploadDeskBookkeeping.hpp"
#include "Share/UploadDeskOutcomes.hpp"
#include "Share/UploadGates.hpp"
#include "Share/UploadProgressSink.hpp"
#include "Share/UploadQueue.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"

#include <algorithm>
#include <set>

namespace ostrel {

namespace {

// Bounds how often run() rereads the row for addresses added while it was mailing, so a row that
// keeps gaining recipients cannot hold the work queue without end.
constexpr int recipientPasses = 8;

// Returns a copy, because several callers pass the temporary list that UploadQueue::load returns,
// which is gone once the expression ends.
std::optional<UploadJob> rowWithID(const UploadQueue::Jobs& rows, const std::string& id)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const UploadJob& job) { return job.id == id; });
    if (found == rows.end())
        return std::nullopt;
    return *found;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty())
            text += ' ';
        text += part;
    }
    return text;
}

// The road of a row whose video record exists without a link: share the stored video again, mail
// its recipients, and keep the ones still owed on the row.
class StoredVideoShare {
public:
    // The job must carry a videoId, which is dereferenced here unchecked; step() tests for it
    // first. Job, paths, transport and file manager are kept by reference, so the object must not
    // outlive them.
    StoredVideoShare(const UploadJob& job, std::string base, const LegacyPaths& paths, ShareTransport& transport,
        FileManager& fileManager)
        : m_job(job), m_video(*job.videoId), m_base(std::move(base)), m_paths(paths), m_transport(transport),
          m_fileManager(fileManager), m_url(UploadDesk::file(paths))
    {
    }

    // Mails in three rounds: the address known at the start, the one the row names after that
    // request, then those the row still owes. Returning normally means the video is shared and no
    // mail failed; anything else leaves by an exception, which step() turns into the row's new
    // state.
    void run()
    {
        auto& gate = UploadEmailGate::shared();
        if (cancelled())
            throw ShareError("cancelled");
        const auto first = UploadDesk::freshEmail(m_job, m_url, m_fileManager);
        // The mark is set before the request, so whoever asks the gate meanwhile sees this address
        // as taken. Each failure below has to take it back, or the address would be passed over on
        // later attempts.
        if (first)
            gate.mark(m_job.id, *first);
        ShareClient::Shared answer;
        try {
            answer = share(first);
        } catch (const std::exception&) {
            if (first)
                gate.unmark(m_job.id, *first);
            throw;
        }
        // The service can share the video and still fail to mail it. That arrives as a non-blank
        // emailError in a normal answer, not as an exception.
        const bool firstFailed = answer.emailError && !isBlank(*answer.emailError);
        if (firstFailed && first)
            gate.unmark(m_job.id, *first);
        // Stored before the cancel check, because revokeAndCancel() withdraws m_link when it is
        // given no other link.
        m_link = answer.link;
        if (cancelled())
            revokeAndCancel();

        // The request may have taken long and the row may name another recipient by now. The
        // comparison ignores case, so a change from "Ann" to "ann" sends no second mail.
        const auto second = UploadDesk::freshEmail(m_job, m_url, m_fileManager);
        if (firstFailed)
            m_failures.push_back(trimmed(*answer.emailError));
        // Also true when there was no first address at all, so later uses test `first` or
        // `firstKey` along with it.
        const bool firstMailed = m_failures.empty();
        const auto firstKey = first ? lowercased(*first) : std::string();
        bool secondMade = false;
        bool secondFailed = false;
        if (second && lowercased(*second) != firstKey && !gate.contains(m_job.id, *second)) {
            gate.mark(m_job.id, *second);
            ShareClient::Shared later;
            try {
                later = share(second);
            } catch (const std::exception& error) {
                gate.unmark(m_job.id, *second);
                if (cancelled())
                    revokeAndCancel(answer.link);
                // The video is already shared under the first link, so that link and the unmailed
                // addresses are written down before the exception goes on to step().
                keepOwedAfterSecondFailure(first, *second, firstMailed, firstKey, answer.link, error.what());
                throw;
            }
            secondMade = true;
            m_link = later.link;
            if (later.emailError && !isBlank(*later.emailError)) {
                m_failures.push_back(trimmed(*later.emailError));
                gate.unmark(m_job.id, *second);
                secondFailed = true;
            }
        }
        if (cancelled())
            revokeAndCancel();

        // Lowercased addresses already tried in this run. A failed address loses its gate mark, so
        // without this set the passes below would find it fresh again and mail it up to eight
        // times.
        std::set<std::string> handled;
        if (!firstKey.empty())
            handled.insert(firstKey);
        if (secondMade)
            handled.insert(lowercased(*second));
        std::vector<std::string> failedOwed;
        for (int pass = 0; pass < recipientPasses; ++pass) {
            const auto row = rowWithID(UploadQueue::load(m_url, m_fileManager), m_job.id);
            std::vector<std::string> fresh;
            if (row) {
                for (const auto& address : UploadJob::owedEmails(*row)) {
                    if (!handled.contains(lowercased(address)) && !gate.contains(m_job.id, address))
                        fresh.push_back(address);
                }
            }
            if (fresh.empty())
                break;
            for (const auto& address : fresh) {
                handled.insert(lowercased(address));
                if (cancelled())
                    revokeAndCancel();
                gate.mark(m_job.id, address);
                try {
                    const auto mailed = share(address);
                    m_link = mailed.link;
                    if (mailed.emailError && !isBlank(*mailed.emailError)) {
                        m_failures.push_back(trimmed(*mailed.emailError));
                        failedOwed.push_back(address);
                        gate.unmark(m_job.id, address);
                    }
                } catch (const std::exception& error) {
                    // Unlike the first two requests, a failure here is noted and not thrown, so
                    // one bad address does not keep the remaining recipients from their mail.
                    gate.unmark(m_job.id, address);
                    if (cancelled())
                        revokeAndCancel();
                    m_failures.push_back(error.what());
                    failedOwed.push_back(address);
                }
                if (cancelled())
                    revokeAndCancel();
            }
        }

        std::vector<std::string> owed;
        // Keeps the first spelling and the order of arrival; a later address that differs in case
        // alone is dropped.
        auto owe = [&owed](const std::string& address) {
            const auto key = lowercased(address);
            if (std::none_of(owed.begin(), owed.end(), [&](const std::string& o) { return lowercased(o) == key; }))
                owed.push_back(address);
        };
        if (!firstMailed && first)
            owe(*first);
        if (secondFailed)
            owe(*second);
        for (const auto& address : failedOwed)
            owe(address);
        if (!owed.empty())
            UploadDesk::keepOwed(m_job.id, owed, m_paths, m_fileManager);
        // The link is handed on even when mails failed, with the joined messages beside it. The
        // throw that follows makes step() mark the row failed, so the owed addresses get another
        // attempt.
        const auto delivery = m_failures.empty() ? std::nullopt : std::optional<std::string>(joined(m_failures));
        UploadDesk::remember(m_job.path, m_job.title, m_job.durationSeconds, m_link, m_video, m_base, m_paths, m_job.id,
            delivery, m_fileManager);
        if (delivery)
            throw ShareError(*delivery);
    }

private:
    // Asked between requests, so a cancel that arrives during one takes effect once it has
    // returned.
    [[nodiscard]] bool cancelled() const { return UploadDesk::shareWasCancelled(m_job.id, m_url, m_fileManager); }

    ShareClient::Shared share(const std::optional<std::string>& recipient)
    {
        return ShareDesk::shareExisting(m_video, m_base, "", recipient, m_paths, m_transport, m_fileManager);
    }

    // By now a link exists, so stopping alone would leave the video reachable. The text
    // "cancelled" must stay exactly so: step() compares it to tell a cancel from a failure.
    [[noreturn]] void revokeAndCancel(std::optional<std::string> link = std::nullopt)
    {
        UploadDesk::revokeOrKeep(link ? *link : m_link, m_video, m_job, m_base, m_paths, m_transport, m_fileManager);
        throw ShareError("cancelled");
    }

    // The passes over the owed addresses have not run yet, so the row's whole list is carried
    // over, less the first address if its mail went out. If Ann was mailed, Bob's request threw
    // and the row lists ann and Cy, then Bob and Cy stay owed.
    void keepOwedAfterSecondFailure(const std::optional<std::string>& first, const std::string& second, bool firstMailed,
        const std::string& firstKey, const std::string& firstLink, const std::string& message)
    {
        std::set<std::string> mailed;
        if (firstMailed && !firstKey.empty())
            mailed.insert(firstKey);
        std::vector<std::string> owed;
        auto owe = [&](const std::string& address) {
            const auto key = lowercased(address);
            if (mailed.contains(key)
                || std::any_of(owed.begin(), owed.end(), [&](const std::string& o) { return lowercased(o) == key; }))
                return;
            owed.push_back(address);
        };
        if (!firstMailed && first)
            owe(*first);
        owe(second);
        if (const auto row = rowWithID(UploadQueue::load(m_url, m_fileManager), m_job.id)) {
            for (const auto& address : UploadJob::owedEmails(*row))
                owe(address);
        }
        if (!owed.empty())
            UploadDesk::keepOwed(m_job.id, owed, m_paths, m_fileManager);
        UploadDesk::remember(m_job.path, m_job.title, m_job.durationSeconds, firstLink, m_video, m_base, m_paths,
            m_job.id, message, m_fileManager);
    }

    const UploadJob& m_job;
    std::string m_video;
    std::string m_base;
    const LegacyPaths& m_paths;
    ShareTransport& m_transport;
    FileManager& m_fileManager;
    std::filesystem::path m_url;
    // Link from the latest answered request; empty until the first answer.
    std::string m_link;
    std::vector<std::string> m_failures;
};

// The object of an upload that a crash or a quit cut off: the service is told to discard it
// (best effort) before the row runs again.
void abortCutUpload(const std::string& key, const std::string& base, const LegacyPaths& paths, ShareTransport& transport,
    const FileManager& fileManager)
{
    std::optional<ShareDesk::SavedSession> session;
    {
        // The lock covers reading the session and is released before the request, so a slow
        // service does not block others who need the session file.
        const std::scoped_lock lock(ShareSessionLock::shared());
        session = ShareDesk::readSessionUnlocked(paths, fileManager);
    }
    if (!session || session->token.empty())
        return;
    ShareClient(base, transport).abort(key, ShareDesk::sessionCookie(base, session->token));
}

// What a step that picked nothing answers: waiting while a row is queued or failed, else idle.
UploadStep nothingPicked(const UploadQueue::Jobs& rows)
{
    const bool pending = std::any_of(rows.begin(), rows.end(),
        [](const UploadJob& row) { return row.state == "queued" || row.state == "failed"; });
    return {pending ? UploadStep::Kind::waiting : UploadStep::Kind::idle, std::nullopt};
}

// Without a sign-in no row runs: each manual row still queued fails unsent, saying to sign in
// again as the share button does after the service refused its login; every row then waits.
UploadStep waitForSignIn(UploadQueue::Jobs rows, const std::filesystem::path& url, UploadDesk::Clock::time_point failedAt,
    FileManager& fileManager)
{
    // The ids are gathered first because fail() replaces `rows`, which must not happen while a
    // loop walks it. The caller holds UploadFileLock for the load before and the save here.
    std::vector<std::string> queued;
    for (const auto& row : rows)
        if (row.state == "queued" && row.manual)
            queued.push_back(row.id);
    for (const auto& id : queued)
        rows = UploadQueue::fail(rows, id, ShareDesk::loginExpired, failedAt);
    if (!queued.empty())
        UploadQueue::saveOrLog(rows, url, fileManager);
    return nothingPicked(rows);
}

} // namespace

UploadStep UploadDesk::step(const LegacyPaths& paths, ShareTransport& transport, FileManager& fileManager,
    Clock::time_point now, const std::function<Clock::time_point()>& failedAt, bool automatic,
    const std::function<void()>& onProgress)
{
    ShareDesk::adoptKnownAccount(paths, fileManager);
    // Without a sign-in no row can be shared, as no share button shares: every row waits for one
    // (a sign-in resumes the queue), saying to sign in again.
    const bool signedIn = ShareDesk::signedBase(paths, fileManager).has_value();
    // A setting that was never stored counts as switched on.
    const bool allowAutomatic = automatic && signedIn && storedAutoUpload(paths, fileManager).value_or(true);
    const auto account = ShareDesk::accountKey(paths, fileManager);
    const auto url = file(paths);

    UploadJob job;
    {
        // One lock spans load, choice and save, so no other holder of it can change the rows
        // between choosing one and marking it begun. `job` is a copy and stays valid after the
        // release.
        const std::scoped_lock lock(UploadFileLock::shared());
        const auto rows = UploadQueue::load(url, fileManager);
        if (!signedIn)
            return waitForSignIn(rows, url, failedAt ? failedAt() : Clock::now(), fileManager);
        const auto due = UploadQueue::nextDue(rows, now, allowAutomatic, account);
        if (!due)
            return nothingPicked(rows);
        const auto begun = UploadQueue::begin(due->jobs, due->job.id);
        UploadQueue::saveOrLog(begun, url, fileManager);
        job = rowWithID(begun, due->job.id).value_or(due->job);
    }
    const auto base = job.base ? *job.base : ShareDefaults::defaultBase();
    if (job.uploadKey) {
        abortCutUpload(*job.uploadKey, base, paths, transport, fileManager);
        // Forgotten before the share starts, so a key found on the row later belongs to the new
        // upload and not to the discarded one.
        UploadDesk::noteUploadKey(job.id, std::nullopt, paths, fileManager);
    }

    auto& sink = UploadProgressSink::shared();
    // The queue path, id and callback are copied into the handler, but the file manager is held by
    // reference, which is one reason the handler must be gone when the step ends.
    sink.set(job.id, [url, &fileManager, id = job.id, onProgress](double progress) {
        {
            const std::scoped_lock lock(UploadFileLock::shared());
            const auto rows = UploadQueue::load(url, fileManager);
            try {
                UploadQueue::save(rows.empty() ? rows : UploadQueue::setProgress(rows, id, progress), url, fileManager);
            } catch (const std::exception&) {
                // Only the shown figure waits for the next tick, which writes it again; a line per
                // tick would flood the log while the disk refuses.
            }
        }
        // Called after the inner block has released the file lock, so the callback may take that
        // lock itself.
        if (onProgress)
            onProgress();
    });
    // Removes the handler on every way out of the step, returns from the catch block included. The
    // sink is shared by the process, so a handler left behind would go on writing progress for a
    // finished row. `job` is declared earlier and therefore outlives the reference to its id.
    struct ClearHandler {
        UploadProgressSink& sink;
        const std::string& id;
        ~ClearHandler() { sink.set(id, {}); }
    } clearHandler {sink, job.id};

    try {
        // A row that already has a link takes the other branch, even if it has a video as well.
        if (job.videoId && !job.videoId->empty() && !job.shareLink) {
            StoredVideoShare(job, base, paths, transport, fileManager).run();
        } else {
            ShareDesk::ShareOptions options;
            options.title = job.title;
            options.durationSeconds = job.durationSeconds;
            options.jobID = job.id;
            (void)ShareDesk::shareFile(job.path, base, "", job.email, paths, transport, fileManager, options);
        }
        UploadDesk::noteUploadKey(job.id, std::nullopt, paths, fileManager);
        // Read again because the share wrote its results to the file, not to `job`; the local copy
        // serves only if the row has vanished.
        return {UploadStep::Kind::done, rowWithID(UploadQueue::load(url, fileManager), job.id).value_or(job)};
    } catch (const std::exception& error) {
        // A quit cut the request: the row stays "uploading" with its upload key, as after a
        // crash, and the next start takes it up again without counting a failure.
        if (CurlShareTransport::stopped())
            return {UploadStep::Kind::idle, job};
        // The share has already aborted what it announced.
        UploadDesk::noteUploadKey(job.id, std::nullopt, paths, fileManager);
        const std::string message = error.what();
        // The gate also catches a cancel that surfaced as some other error, such as a request that
        // broke off. Without it such a row would be failed and tried again.
        if (message == "cancelled" || UploadCancelGate::shared().contains(job.id)) {
            const std::scoped_lock lock(UploadFileLock::shared());
            const auto rows = UploadQueue::cancel(UploadQueue::load(url, fileManager), job.id);
            UploadQueue::saveOrLog(rows, url, fileManager);
            UploadCancelGate::shared().clear(job.id);
            return {UploadStep::Kind::done, rowWithID(rows, job.id).value_or(job)};
        }
        // Taken after the share has ended, not from `now`: a row picked at 12:00 that fails at
        // 12:10 counts its retry delay from 12:10.
        const auto failedTime = failedAt ? failedAt() : Clock::now();
        const std::scoped_lock lock(UploadFileLock::shared());
        const auto rows = UploadQueue::fail(UploadQueue::load(url, fileManager), job.id, message, failedTime);
        UploadQueue::saveOrLog(rows, url, fileManager);
        // Answers from the list in memory, so the caller learns the new retry time even when the
        // disk refused the save.
        return {UploadStep::Kind::retry, rowWithID(rows, job.id).value_or(job)};
    }
}

} // namespace ostrel
