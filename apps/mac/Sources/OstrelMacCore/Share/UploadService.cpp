/*
 * Runs the upload queue in the background and reports changes and finished links to the main
 * executor. Callers' requests edit the queue file or post blocks to one serial queue, where kick()
 * starts pump(), which takes one step at a time until nothing is due, and wait() then arms a timer
 * for the next retry. Network work happens on that serial queue, so a long run delays the blocks
 * behind it. The run flag and the held retries have no lock because only blocks on that queue
 * touch them, while edits made here to the queue file hold UploadFileLock from load to save.
 */
#include "Share/UploadService.hpp"

#include "Home/LegacyPaths.hpp"
#include "Share/ShareConstants.hpp"
#include "Share/ShareDefaults.hpp"
#include "Share/ShareDeskFacts.hpp"
#include "Share/ShareDeskSession.hpp"
#include "Share/ShareDeskVideos.hpp"
#include "Share/ShareError.hpp"
#include "Share/CurlShareTransport.hpp"
#include "Share/UploadDeskBookkeeping.hpp"
#include "Share/UploadDeskOutcomes.hpp"
#include "Share/UploadGates.hpp"
#include "Share/UploadProgressSink.hpp"
#include "Share/UploadQueue.hpp"
#include "Share/UploadStep.hpp"
#include "Support/Clock.hpp"
#include "Support/FileManager.hpp"
#include "Support/Log.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/MainTimer.hpp"
#include "Support/SerialQueue.hpp"
#include "Support/Text.hpp"
#include "Support/UUID.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {


// A null clock or file manager falls back to the system one. The executor and timer have no
// fallback and may stay null until attach().
UploadService::UploadService(std::shared_ptr<ShareTransport> transport, Environment environment)
    : m_transport(std::move(transport)), m_clock(environment.clock ? *environment.clock : Clock::system()),
      m_fileManager(environment.fileManager ? *environment.fileManager : FileManager::standard()),
      m_mainExecutor(environment.mainExecutor), m_timer(environment.timer),
      m_queue(std::make_unique<SerialQueue>(std::string(ShareConstants::uploadQueueLabel)))
{
}

// Defined here because the unique_ptr that holds the SerialQueue needs the complete type to
// destroy it.
UploadService::~UploadService() = default;

std::shared_ptr<UploadService> UploadService::make(std::shared_ptr<ShareTransport> transport, Environment environment)
{
    // The object must be owned by a shared_ptr: without an owner weak_from_this() is empty, and
    // each posted change, link and timer call would be silently dropped.
    return std::shared_ptr<UploadService>(new UploadService(std::move(transport), environment));
}

UploadService& UploadService::shared()
{
    // The process joins the shared service's queue as it exits, and the step it is in may still
    // take the process-wide locks, gates and progress sink. Statics go in the reverse order they
    // were made, so these are made first and go after the service.
    static const auto service = [] {
        (void)UploadFileLock::shared();
        (void)ShareSessionLock::shared();
        (void)UploadCancelGate::shared();
        (void)UploadDirectGate::shared();
        (void)UploadEmailGate::shared();
        (void)UploadProgressSink::shared();
        return make(std::make_shared<CurlShareTransport>(), {});
    }();
    return *service;
}

// Call this before resume(): with no executor, postChange() and postLink() drop their call instead
// of keeping it for later, and with no timer wait() arms no retry. Only the raw pointers are
// stored, so both objects must outlive their use here.
void UploadService::attach(MainExecutor& mainExecutor, MainTimer& timer)
{
    const std::scoped_lock lock(m_mutex);
    m_mainExecutor = &mainExecutor;
    m_timer = &timer;
}

// The handler is read without m_mutex inside blocks on the main executor, so it must be set on
// that executor's thread. The same holds for setOnChange().
void UploadService::setOnLink(LinkHandler handler)
{
    m_onLink = std::move(handler);
}

void UploadService::setOnChange(ChangeHandler handler)
{
    m_onChange = std::move(handler);
}

MainExecutor* UploadService::mainExecutor() const
{
    // The lock covers only the copy of the pointer; the caller posts after it is released.
    const std::scoped_lock lock(m_mutex);
    return m_mainExecutor;
}

MainTimer* UploadService::timer() const
{
    const std::scoped_lock lock(m_mutex);
    return m_timer;
}

void UploadService::postChange()
{
    auto* executor = mainExecutor();
    if (!executor)
        return;
    // The weak pointer keeps a pending block from prolonging the service's life. The handler is
    // looked up when the block runs, so one set after the post still gets the call.
    executor->post([weak = weak_from_this()] {
        if (const auto service = weak.lock(); service && service->m_onChange)
            service->m_onChange();
    });
}

void UploadService::postLink(const UploadJob& job)
{
    auto* executor = mainExecutor();
    if (!executor)
        return;
    // The row is captured by value, so the handler gets it as it was at the post, whatever happens
    // to the file meanwhile.
    executor->post([weak = weak_from_this(), job] {
        if (const auto service = weak.lock(); service && service->m_onLink)
            service->m_onLink(job);
    });
}

// A damaged queue file stops the work and is left as it is; the library page names it.
bool UploadService::stopsForDamage(const LegacyPaths& paths)
{
    // Uses read() because load() answers an empty queue for a damaged file and could not tell the
    // two apart.
    return UploadQueue::read(UploadDesk::file(paths), m_fileManager).kind == UploadQueue::QueueFile::Kind::damaged;
}

void UploadService::resume(const LegacyPaths& paths)
{
    kick(paths, /*automatic=*/true);
}

void UploadService::kick(const LegacyPaths& paths, bool automatic)
{
    m_queue->post([this, paths, automatic] {
        if (m_running)
            return;
        // Each way out of pump() has to clear this flag, directly or through wait(). If one left
        // it set, later kicks would return at once and uploads would stop until restart.
        m_running = true;
        pump(paths, automatic);
    });
}

void UploadService::pump(const LegacyPaths& paths, bool automatic)
{
    if (stopsForDamage(paths)) {
        m_running = false;
        postChange();
        return;
    }
    // Counts the retries of each row within this run only; a new run starts from zero.
    std::map<std::string, int> retries;
    for (;;) {
        if (CurlShareTransport::stopped()) {
            m_running = false;
            return;
        }
        // The step's clock callback also stores the time it hands out, so a held retry is counted
        // from the same moment as the step's own failure.
        UploadDesk::Clock::time_point failedAt;
        const auto result = UploadDesk::step(paths, *m_transport, m_fileManager, m_clock.wallNow(),
            [this, &failedAt] { return failedAt = m_clock.wallNow(); }, automatic, [this] { postChange(); });
        postChange();
        // Any outcome but a retry ends the row's run of unwritten failures, so a later failure
        // counts from the file's attempts again.
        if (result.job && result.kind != UploadStep::Kind::retry)
            m_heldRetries.erase(result.job->id);
        switch (result.kind) {
        case UploadStep::Kind::done:
            if (result.job && result.job->state == "done" && result.job->shareLink && !result.job->shareLink->empty())
                postLink(*result.job);
            continue;
        case UploadStep::Kind::retry:
            // The file still offers the row as due: going on would retry it at once.
            if (result.job && holdsUnwrittenRetry(paths, *result.job, failedAt)) {
                wait(paths, automatic);
                return;
            }
            // A row's first written failure lets the run go on to other rows; its second failure
            // in the same run parks the run until the next retry time.
            if (result.job && ++retries[result.job->id] > 1) {
                wait(paths, automatic);
                return;
            }
            continue;
        case UploadStep::Kind::idle:
            m_running = false;
            // A file damaged during the run loads as an empty queue and so can look idle; this
            // second look lets the user interface hear of it.
            if (stopsForDamage(paths))
                postChange();
            return;
        case UploadStep::Kind::waiting:
            wait(paths, automatic);
            return;
        }
    }
}

// Ends a run and decides when the next begins: at once when a row is already due, at the soonest
// retry otherwise, or not at all without a sign-in, a future retry or a timer.
void UploadService::wait(const LegacyPaths& paths, bool automatic)
{
    ShareDesk::adoptKnownAccount(paths, m_fileManager);
    const auto key = ShareDesk::accountKey(paths, m_fileManager);
    const bool signedIn = ShareDesk::signedBase(paths, m_fileManager).has_value();
    const bool autoOn = UploadQueue::autoUploadEnabled(signedIn, UploadDesk::storedAutoUpload(paths, m_fileManager));
    const auto rows = UploadQueue::load(UploadDesk::file(paths), m_fileManager);
    // Cleared ahead of the returns below, so that all of them leave the service ready for a kick.
    m_running = false;

    UploadQueue::Jobs jobs;
    jobs.reserve(rows.size());
    // Without the held times, a row whose failure was not written would still read as queued or
    // uploading, count as due, and restart the run in a tight loop.
    for (const auto& row : rows)
        jobs.push_back(withHeldRetry(row));
    const auto now = m_clock.wallNow();
    // A retry that came due while the run went on would otherwise wait for the next kick. Without
    // a sign-in no row runs (UploadDesk::step) until a sign-in resumes the queue.
    if (!signedIn)
        return;
    if (UploadQueue::nextDue(jobs, now, automatic && autoOn, key)) {
        // Posting a new run instead of looping lets blocks already on the queue, such as a share
        // or a revoke, go first.
        kick(paths, automatic);
        return;
    }
    const auto soonest = UploadQueue::soonestRetry(jobs, now, automatic, autoOn, key);
    auto* retryTimer = timer();
    if (!soonest || !retryTimer)
        return;
    // The timer takes whole nanoseconds: 2.5 seconds becomes 2,500,000,000.
    const auto delay = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(*soonest));
    retryTimer->after(delay, [weak = weak_from_this(), paths, automatic] {
        if (const auto service = weak.lock())
            service->kick(paths, automatic);
    });
}

// True when the queue file did not take the row's failure; its count and retry time are then kept
// here, counted on from the last unwritten failure so the delays still grow.
bool UploadService::holdsUnwrittenRetry(const LegacyPaths& paths, const UploadJob& job,
    std::chrono::system_clock::time_point failedAt)
{
    const auto rows = UploadQueue::load(UploadDesk::file(paths), m_fileManager);
    const auto stored = std::find_if(rows.begin(), rows.end(), [&](const UploadJob& row) { return row.id == job.id; });
    // The state alone is not enough, since the row may be failed from an earlier attempt. Only an
    // equal retry time shows that this failure reached the file.
    if (stored != rows.end() && stored->state == "failed" && stored->nextAttemptUnix == job.nextAttemptUnix) {
        m_heldRetries.erase(job.id);
        return false;
    }
    // While the file cannot be written, its count stands still and each failure arrives with the
    // same attempts. With attempts at 1, the first held failure waits 2 seconds; the next arrives
    // as 1 again, is raised to 1 + 1 = 2 and waits 4, then 3 waits 8, up to the 60-second limit.
    auto attempts = job.attempts;
    if (const auto held = m_heldRetries.find(job.id); held != m_heldRetries.end())
        attempts = std::max(attempts, held->second.attempts + 1);
    m_heldRetries[job.id] = {attempts, UploadQueue::unixSeconds(failedAt) + UploadQueue::delaySeconds(attempts)};
    return true;
}

// The row as the wait sees it: failed at its held time while the file shows no outcome for it.
UploadJob UploadService::withHeldRetry(UploadJob row) const
{
    const auto held = m_heldRetries.find(row.id);
    // A done, cancelled or revoked row has an outcome in the file, which wins over the held
    // failure.
    if (held == m_heldRetries.end() || !(row.state == "queued" || row.state == "uploading" || row.state == "failed"))
        return row;
    row.state = "failed";
    row.nextAttemptUnix = held->second.nextAttemptUnix;
    return row;
}

// Queues the recording on the calling thread, so the row is in the file before any network work,
// then leaves the account lookup and the upload to the serial queue.
void UploadService::finishedQuick(const std::filesystem::path& movie, const LegacyPaths& paths, FileManager& fileManager)
{
    const auto base = ShareDesk::signedBase(paths, fileManager);
    // Only a stored "off" stops the upload; an absent choice counts as on.
    if (!base || UploadDesk::storedAutoUpload(paths, fileManager) == std::optional<bool>(false))
        return;
    const auto meta = ShareDesk::preparedMeta(movie, paths, fileManager);
    const auto key = ShareDesk::accountKey(paths, fileManager);
    try {
        (void)UploadDesk::enqueueRecording(movie, paths, meta.title, meta.durationSeconds, *base, /*manual=*/false, key,
            std::nullopt, fileManager, makeUUID());
    } catch (const ShareError&) {
        // Only a damaged queue refuses the row; it is kept as it is and the change below lets the
        // library page name it.
    } catch (const std::exception& error) {
        Log::failure("could not queue the recording " + movie.string() + " for upload", error);
    }
    postChange();
    m_queue->post([this, path = movie.string(), paths] {
        // Comes before the kick so that a row queued without an account is filled in before the
        // run picks rows by account.
        rememberAccount(path, ShareDesk::ensureAccount(paths, *m_transport, m_fileManager), paths);
        kick(paths, /*automatic=*/true);
    });
}

// Whether the take already has a link is decided here and carried into the block. A linked take
// gets no new row, only a refresh; any other is queued as manual, which lets it run even with
// automatic uploads off.
void UploadService::share(const std::string& path, const LegacyPaths& paths, const std::string& base,
    const std::optional<std::string>& email, FileManager& fileManager)
{
    const auto key = ShareDesk::accountKey(paths, fileManager);
    const auto recipient = email && !isBlank(*email) ? std::optional<std::string>(trimmed(*email)) : std::nullopt;
    const bool linked = UploadQueue::existingLink(UploadQueue::load(UploadDesk::file(paths), fileManager), path, base, key)
                            .has_value();
    if (!linked) {
        const auto meta = ShareDesk::preparedMeta(path, paths, fileManager);
        try {
            (void)UploadDesk::enqueueRecording(path, paths, meta.title, meta.durationSeconds, base, /*manual=*/true, key,
                email, fileManager, makeUUID());
        } catch (const ShareError&) {
            // As in finishedQuick: the damaged queue is kept and the library page names it.
        } catch (const std::exception& error) {
            Log::failure("could not queue " + path + " for sharing", error);
        }
        postChange();
    }
    m_queue->post([this, path, paths, base, recipient, key, linked] {
        const auto found = ShareDesk::ensureAccount(paths, *m_transport, m_fileManager);
        rememberAccount(path, found, paths);
        // A failed lookup falls back to the key known when the share was asked for.
        const auto account = found ? found : key;
        if (linked) {
            deliverExisting(path, base, recipient, account, paths);
            return;
        }
        // Looked up again because a run ahead of this block may have uploaded the take since the
        // row was queued. Without a link yet, the kick does the upload and pump() posts the link.
        const auto job = linkedJob(path, base, account, paths);
        if (!job) {
            kick(paths, /*automatic=*/true);
            return;
        }
        // The take got its link in the meantime, but the gate does not list this recipient for its
        // row, so the link still has to be delivered to them.
        if (recipient && !UploadEmailGate::shared().contains(job->id, *recipient)) {
            deliverExisting(path, base, recipient, account, paths);
            return;
        }
        postLink(*job);
    });
}

// Refreshes a linked take for the recipient and posts its link. If the refresh throws, the error
// goes on the row and no link is posted; if it answers no row, the stored link is posted instead.
void UploadService::deliverExisting(const std::string& path, const std::string& base,
    const std::optional<std::string>& email, const std::optional<std::string>& account, const LegacyPaths& paths)
{
    try {
        if (const auto job = UploadDesk::refreshLinked(path, base, email, paths, *m_transport, account, m_fileManager)) {
            postLink(*job);
            return;
        }
    } catch (const std::exception& error) {
        {
            // Taken only after the refresh has ended, and released before postChange(), so the
            // file is not locked during network work.
            const std::scoped_lock lock(UploadFileLock::shared());
            const auto rows = UploadQueue::load(UploadDesk::file(paths), m_fileManager);
            const auto job = std::find_if(rows.begin(), rows.end(), [&](const UploadJob& row) {
                return row.path == path && row.state != "cancelled" && row.shareLink && UploadQueue::accountAllows(row, account);
            });
            const std::string id = job == rows.end() ? std::string() : job->id;
            UploadQueue::saveOrLog(UploadQueue::noteRevokeFailure(rows, id, error.what()), UploadDesk::file(paths), m_fileManager);
        }
        postChange();
        return;
    }
    if (const auto job = linkedJob(path, base, account, paths))
        postLink(*job);
}

// existingLink() applies the base and account rules but answers only the link, so the row is then
// found by that link. Nothing is answered if the row has lost the link between the two loads.
std::optional<UploadJob> UploadService::linkedJob(const std::string& path, const std::string& base,
    const std::optional<std::string>& account, const LegacyPaths& paths) const
{
    const auto url = UploadDesk::file(paths);
    const auto link = UploadQueue::existingLink(UploadQueue::load(url, m_fileManager), path, base, account);
    if (!link)
        return std::nullopt;
    for (const auto& job : UploadQueue::load(url, m_fileManager)) {
        if (job.path == path && job.shareLink == link && UploadQueue::accountAllows(job, account))
            return job;
    }
    return std::nullopt;
}

// Fills in the account on the take's rows that have none and leaves a row with an account as it
// is. The key is trimmed and lower-cased, so " Ana " is stored as "ana"; a blank account changes
// nothing.
void UploadService::rememberAccount(const std::string& path, const std::optional<std::string>& account,
    const LegacyPaths& paths)
{
    const auto key = account ? lowercased(trimmed(*account)) : std::string();
    if (key.empty())
        return;
    const std::scoped_lock lock(UploadFileLock::shared());
    auto rows = UploadQueue::load(UploadDesk::file(paths), m_fileManager);
    bool changed = false;
    for (auto& job : rows) {
        if (job.path == path && job.state != "cancelled" && (!job.account || isBlank(*job.account))) {
            job.account = key;
            changed = true;
        }
    }
    // Skips the write when no row changed.
    if (changed)
        UploadQueue::saveOrLog(rows, UploadDesk::file(paths), m_fileManager);
}

// Edits the file on the calling thread, because a block on the serial queue would have to wait for
// the very upload it should cancel.
void UploadService::cancel(const std::string& id, const LegacyPaths& paths, FileManager& fileManager)
{
    {
        const std::scoped_lock lock(UploadFileLock::shared());
        const auto rows = UploadQueue::load(UploadDesk::file(paths), fileManager);
        // Marked under the file lock, so another holder of the lock sees both the mark and the
        // cancelled row or neither. The mark stands even if the save fails.
        UploadCancelGate::shared().mark(id);
        UploadQueue::saveOrLog(UploadQueue::cancel(rows, id), UploadDesk::file(paths), fileManager);
    }
    // Sent through the serial queue, so it follows the run in progress and the user interface
    // reads the row after that run's last edit.
    m_queue->post([this] { postChange(); });
}

void UploadService::revoke(const std::string& id, const LegacyPaths& paths, std::shared_ptr<ShareTransport> transport,
    FileManager&)
{
    auto used = transport ? std::move(transport) : m_transport;
    // The block shares ownership of the transport, which keeps one passed by the caller alive
    // until the request has ended.
    m_queue->post([this, id, paths, used] {
        std::optional<UploadJob> job;
        {
            const std::scoped_lock lock(UploadFileLock::shared());
            const auto rows = UploadQueue::load(UploadDesk::file(paths), m_fileManager);
            const auto found = std::find_if(rows.begin(), rows.end(), [&](const UploadJob& row) { return row.id == id; });
            if (found != rows.end())
                job = *found;
        }
        // A row without a video id has nothing to revoke on the server, so nothing changes and no
        // change is posted.
        if (!job || !job->videoId || job->videoId->empty())
            return;
        const auto base = job->base ? *job->base : ShareDefaults::defaultBase();
        std::optional<std::string> failure;
        try {
            ShareDesk::revoke(*job->videoId, base, "", paths, *used, m_fileManager);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        {
            // The lock was released during the request, so the rows are loaded again; saving the
            // earlier list would undo edits made meanwhile. The link is dropped only when the
            // request succeeded; otherwise the error is noted on the row.
            const std::scoped_lock lock(UploadFileLock::shared());
            const auto rows = UploadQueue::load(UploadDesk::file(paths), m_fileManager);
            UploadQueue::saveOrLog(
                failure ? UploadQueue::noteRevokeFailure(rows, id, *failure) : UploadQueue::revokeLink(rows, id),
                UploadDesk::file(paths), m_fileManager);
        }
        postChange();
    });
}

} // namespace ostrel
