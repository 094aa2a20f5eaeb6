/*
 * Carries a share from its arguments to a link. shareFile and shareLatest check base, token and
 * recipient and pack them into one Request; upload then either hands a take that already has a
 * link to alreadyLinked or runs a new transfer. The state they share is the upload queue file,
 * with gates in memory beside it. Code here that edits rows itself loads and saves them under one
 * hold of UploadFileLock and lets go before it asks the service or calls resume. A direct share
 * enters its row before it gets a session, and a scope guard tidies that row on every way out.
 */
#include "Share/ShareDeskTake.hpp"

#include "Home/LegacyPaths.hpp"
#include "Share/MovieStill.hpp"
#include "Share/ShareClient.hpp"
#include "Share/ShareDeskDetail.hpp"
#include "Share/ShareDeskFacts.hpp"
#include "Share/ShareDeskVideos.hpp"
#include "Share/ShareError.hpp"
#include "Share/UploadDeskBookkeeping.hpp"
#include "Share/UploadDeskOutcomes.hpp"
#include "Share/UploadGates.hpp"
#include "Share/UploadQueue.hpp"
#include "Share/UploadService.hpp"
#include "Support/FileManager.hpp"
#include "Support/Log.hpp"
#include "Support/Text.hpp"
#include "Support/UUID.hpp"

#include <algorithm>
#include <chrono>
#include <set>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

constexpr double posterEdge = 640;

// The reference members point at the caller's objects, so a Request must not outlive the call that
// built it. upload finishes its work before it returns, which is why a temporary will do.
struct Request {
    fs::path path;
    std::string base;
    std::string desktopToken;
    std::optional<std::string> email;
    const LegacyPaths& paths;
    ShareTransport& transport;
    FileManager& fileManager;
    const ShareDesk::ShareOptions& options;
    std::function<void(const LegacyPaths&)> resume;
};

std::function<void(const LegacyPaths&)> resumeHook(const std::function<void(const LegacyPaths&)>& given)
{
    if (given)
        return given;
    return [](const LegacyPaths& paths) { UploadService::shared().resume(paths); };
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

// The states in which enterDirectRow joins a take's existing row instead of entering a second one.
// A row in another state, such as "cancelled", does not stand in the way of a new share.
bool isOpenState(std::string_view state)
{
    return state == "queued" || state == "uploading" || state == "failed" || state == "revoked";
}

// The gate is asked first, which spares a read of the queue file once it holds the id. A row that
// is no longer in the file counts as not cancelled.
bool rowCancelled(std::string_view id, const LegacyPaths& paths, const FileManager& fileManager)
{
    if (UploadCancelGate::shared().contains(id))
        return true;
    const auto rows = UploadQueue::load(UploadDesk::file(paths), fileManager);
    const auto row = std::find_if(rows.begin(), rows.end(), [id](const UploadJob& job) { return job.id == id; });
    return row != rows.end() && row->state == "cancelled";
}

// The row's own list wins over the recipient of this call, which is used only when there is no row
// or the row owes nobody. An empty answer makes alreadyLinked refresh the link instead of mailing.
std::vector<std::string> owedRecipients(const std::optional<std::string>& jobID, const std::optional<std::string>& fallback,
    const LegacyPaths& paths, const FileManager& fileManager)
{
    if (jobID) {
        const auto rows = UploadQueue::load(UploadDesk::file(paths), fileManager);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const UploadJob& job) { return job.id == *jobID; });
        if (row != rows.end()) {
            auto owed = UploadJob::owedEmails(*row);
            if (!owed.empty())
                return owed;
        }
    }
    if (fallback && !isBlank(*fallback))
        return {trimmed(*fallback)};
    return {};
}

// Takes the delivered addresses off the row's owed list. The rows are loaded again under the lock,
// so changes saved while the requests ran are kept. `delivered` must already be lower-cased, since
// only the row's side is folded here.
void settleOwed(std::string_view jobID, const std::set<std::string>& delivered, const LegacyPaths& paths,
    FileManager& fileManager)
{
    const std::scoped_lock lock(UploadFileLock::shared());
    const auto url = UploadDesk::file(paths);
    auto rows = UploadQueue::load(url, fileManager);
    const auto row = std::find_if(rows.begin(), rows.end(), [jobID](const UploadJob& job) { return job.id == jobID; });
    if (row == rows.end())
        return;
    std::vector<std::string> left;
    for (const auto& address : UploadJob::owedEmails(*row)) {
        if (!delivered.contains(lowercased(address)))
            left.push_back(address);
    }
    if (left.empty()) {
        row->pendingEmails.clear();
    } else {
        // The first address still owed goes into `email` and the rest into `pendingEmails`: with
        // a, b and c owed and b delivered, email becomes a and pendingEmails becomes c.
        row->email = left.front();
        row->pendingEmails.assign(left.begin() + 1, left.end());
    }
    UploadQueue::saveOrLog(rows, url, fileManager);
}

std::set<std::string> lowered(const std::vector<std::string>& addresses)
{
    std::set<std::string> set;
    for (const auto& address : addresses)
        set.insert(lowercased(address));
    return set;
}

// A take that already has link `link`: mail whoever is still owed it, or refresh the link.
std::string alreadyLinked(const Request& request, const std::string& link, const std::optional<std::string>& key)
{
    const auto pathText = request.path.string();
    const auto& jobID = request.options.jobID;
    const auto video = UploadDesk::existingVideoID(pathText, request.base, request.paths, key, request.fileManager);
    const auto owed = owedRecipients(jobID, request.email, request.paths, request.fileManager);
    auto rememberOnRow = [&](const std::string& shownLink, const std::optional<std::string>& error) {
        UploadDesk::remember(pathText, request.options.title.value_or(""), request.options.durationSeconds, shownLink,
            video.value_or(""), request.base, request.paths, jobID, error, request.fileManager);
    };
    auto finish = [&]() -> std::string {
        if (jobID)
            rememberOnRow(link, std::nullopt);
        return link;
    };
    // With nobody to mail, the link is refreshed. If that yields no usable link, the one already
    // known is still the answer.
    if (owed.empty()) {
        const auto refreshed = UploadDesk::refreshLinked(pathText, request.base, std::nullopt, request.paths,
            request.transport, key, request.fileManager);
        if (refreshed && refreshed->shareLink && !isBlank(*refreshed->shareLink))
            return trimmed(*refreshed->shareLink);
        return finish();
    }
    if (!video)
        return finish();

    const auto url = UploadDesk::file(request.paths);
    // Asked again around each request, because a cancel can arrive while one is running. A direct
    // share has no jobID here, so this does nothing for it.
    auto checkCancelled = [&] {
        if (jobID && UploadDesk::shareWasCancelled(*jobID, url, request.fileManager))
            throw ShareError("cancelled");
    };
    std::vector<std::string> delivered;
    std::vector<UploadDesk::FailedRecipient> failed;
    std::string latest = link;
    for (const auto& recipient : owed) {
        checkCancelled();
        if (jobID)
            UploadEmailGate::shared().mark(*jobID, recipient);
        ShareClient::Shared answer;
        try {
            answer = ShareDesk::shareExisting(*video, request.base, request.desktopToken, recipient, request.paths,
                request.transport, request.fileManager);
        } catch (const std::exception&) {
            if (jobID) {
                // A cancel takes precedence over the request's own error. Otherwise the addresses
                // already mailed are settled before the error goes on, so a retry does not mail
                // them twice.
                checkCancelled();
                settleOwed(*jobID, lowered(delivered), request.paths, request.fileManager);
            }
            throw;
        }
        checkCancelled();
        latest = answer.link;
        // A refused address does not stop the loop, so the remaining recipients still get their
        // mail. It is left out of `delivered` and therefore stays owed on the row.
        if (answer.emailError && !isBlank(*answer.emailError))
            failed.push_back({recipient, trimmed(*answer.emailError)});
        else
            delivered.push_back(recipient);
    }
    std::vector<std::string> problems;
    for (const auto& entry : failed)
        problems.push_back(entry.error);
    if (jobID) {
        settleOwed(*jobID, lowered(delivered), request.paths, request.fileManager);
        rememberOnRow(latest, problems.empty() ? std::nullopt : std::optional<std::string>(joined(problems)));
    } else {
        UploadDesk::rememberDirect(pathText, request.options.title.value_or(""), request.options.durationSeconds,
            latest, *video, request.base, request.paths, delivered, failed, request.fileManager);
    }
    // The outcome is recorded before this throws, and the error carries the link, so the caller
    // can still use it when only the mail failed.
    if (!failed.empty())
        throw ShareError(joined(problems), latest);
    return latest;
}

// Enters the direct share's row ("uploading", held in the direct gate), or claims the take's row
// in flight and refuses.
std::string enterDirectRow(const Request& request, const std::optional<std::string>& key)
{
    const auto pathText = request.path.string();
    // Held from the search for an open row until the new one is saved, so two shares of the same
    // take cannot both find nothing and enter a row each. It is a unique_lock because the refusal
    // below has to let go early.
    std::unique_lock lock(UploadFileLock::shared());
    const auto url = UploadDesk::file(request.paths);
    const auto wanted = UploadDesk::normalizeBase(request.base);
    for (const auto& job : UploadQueue::load(url, request.fileManager)) {
        // A row without a base matches whichever base is asked for. Otherwise both sides are
        // normalized before they are compared.
        const bool sameBase = !job.base || job.base->empty() || UploadDesk::normalizeBase(*job.base) == wanted;
        if (job.path == pathText && UploadQueue::reusable(job, key) && isOpenState(job.state)
            && (!job.shareLink || job.shareLink->empty()) && sameBase) {
            UploadDesk::claimInFlightUnlocked(job.id, request.email, request.paths, request.fileManager);
            // Let go first, so that the hook does not run while the queue is locked.
            lock.unlock();
            request.resume(request.paths);
            throw ShareError(std::string(ShareDesk::alreadyUploading));
        }
    }
    // Without a given title the file name less its extension is used: "demo.mov" becomes "demo".
    const auto title = request.options.title ? *request.options.title : request.path.stem().string();
    auto entered = UploadQueue::enqueue(UploadQueue::load(url, request.fileManager), pathText, title,
        request.options.durationSeconds, makeUUID(), request.base, /*manual=*/true, key, request.email);
    const auto rows = UploadQueue::begin(entered.jobs, entered.job.id);
    UploadQueue::saveOrLog(rows, url, request.fileManager);
    // Marked before the lock is let go, so whoever next reads the queue under the lock finds the
    // new row already in the gate.
    UploadDirectGate::shared().mark(entered.job.id);
    return entered.job.id;
}

// A direct share's row that did not reach its link: kept as failed (to retry) when the video
// record exists, otherwise removed.
void cleanUpDirectRow(const std::string& id, const Request& request)
{
    // Runs after a successful share too, so the gate is let go whatever the outcome.
    UploadDirectGate::shared().clear(id);
    bool retry = false;
    {
        const std::scoped_lock lock(UploadFileLock::shared());
        const auto url = UploadDesk::file(request.paths);
        auto rows = UploadQueue::load(url, request.fileManager);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const UploadJob& job) { return job.id == id; });
        // A row that is gone, has left "uploading" or already has its link was settled elsewhere
        // and is left alone. This is the way out after a share that recorded its link.
        if (row == rows.end() || row->state != "uploading" || (row->shareLink && !row->shareLink->empty()))
            return;
        if (row->videoId && !row->videoId->empty()) {
            row->state = "failed";
            row->lastError = std::string(ShareDesk::shareUnfinished);
            // Due from this moment, so the resume below can pick the row up without a wait.
            row->nextAttemptUnix = UploadQueue::unixSeconds(std::chrono::system_clock::now());
            retry = true;
        } else {
            rows.erase(row);
        }
        UploadQueue::saveOrLog(rows, url, request.fileManager);
    }
    // Outside the block above, so the queue lock is free when the hook runs.
    if (retry)
        request.resume(request.paths);
}

struct Facts {
    std::string title;
    std::optional<std::int64_t> durationSeconds;
    std::optional<std::string> poster;
};

// Values given by the caller win over those prepared from the take. A title of only spaces trims
// to empty and gives way to the prepared one, and so does a length of 0 or less.
Facts takeFacts(const Request& request)
{
    const auto& options = request.options;
    const auto givenTitle = options.title ? trimmed(*options.title) : std::string();
    const auto meta = ShareDesk::preparedMeta(request.path, request.paths, request.fileManager, givenTitle,
        /*givenDuration=*/options.durationSeconds.has_value());

    Facts facts;
    facts.title = givenTitle.empty() ? meta.title : givenTitle;
    facts.durationSeconds = options.durationSeconds && *options.durationSeconds > 0 ? options.durationSeconds : meta.durationSeconds;
    // A given poster is used as it is. A movie that is not probeable goes without one, and the
    // share carries on.
    if (options.thumbnail)
        facts.poster = options.thumbnail;
    else if (ShareDesk::probeable(request.path, request.fileManager))
        facts.poster = MovieStill::jpeg(request.path, posterEdge);
    return facts;
}

std::string upload(const Request& request)
{
    const auto pathText = request.path.string();
    const auto key = ShareDesk::accountKey(request.paths, request.fileManager);
    // Looked up before a row is entered, so a take that already has its link gets no new
    // "uploading" row.
    if (const auto link = UploadQueue::existingLink(UploadQueue::load(UploadDesk::file(request.paths), request.fileManager),
            pathText, request.base, key))
        return alreadyLinked(request, *link, key);

    std::optional<std::string> directID;
    if (!request.options.jobID)
        directID = enterDirectRow(request, key);
    const std::string jobID = request.options.jobID ? *request.options.jobID : *directID;
    // Tidies the direct row on return and on any exception. It refers to directID and request,
    // which are declared earlier and so outlive it. When a queued row drives the share, `id` is
    // empty and nothing is done.
    struct Cleanup {
        const std::optional<std::string>& id;
        const Request& request;
        ~Cleanup()
        {
            if (!id)
                return;
            // An exception leaving a destructor would end the process, so a failed cleanup is only
            // logged.
            try {
                cleanUpDirectRow(*id, request);
            } catch (const std::exception& error) {
                Log::failure("could not clean up the upload row of " + request.path.string(), error);
            }
        }
    } cleanup {directID, request};

    // Comes after the guard, so a sign-in that fails here still has its direct row cleaned up.
    const auto session = detail::sessionForShare(request.base, request.desktopToken, request.paths, request.transport,
        request.fileManager);
    try {
        const auto facts = takeFacts(request);
        const ShareClient client(ShareDesk::trimSlash(request.base), request.transport);
        ShareClient::UploadRequest exchange;
        exchange.session = session.token;
        exchange.file = request.path;
        exchange.email = request.email;
        exchange.title = facts.title;
        exchange.durationSeconds = facts.durationSeconds;
        exchange.thumbnail = facts.poster;
        // Reads the gate and the queue afresh at each call, so a cancel made during the transfer
        // is seen.
        exchange.cancelled = [&] { return rowCancelled(jobID, request.paths, request.fileManager); };
        // Noted during the exchange and not after it, because an exchange that throws returns no
        // result to take the id from. cleanUpDirectRow keeps a row for retry only when it has a
        // video id.
        exchange.onCreated = [&](const std::string& videoId) {
            UploadDesk::noteVideo(pathText, videoId, request.base, request.paths, jobID, request.fileManager);
        };
        exchange.jobID = jobID;
        exchange.paths = &request.paths;
        const auto result = client.uploadAndShare(exchange, request.fileManager);

        // Asked once more because a cancel may land after the exchange last looked. By now a link
        // exists, so it is preserved before the share ends as cancelled.
        if (rowCancelled(jobID, request.paths, request.fileManager)) {
            UploadDesk::preserveLink(pathText, facts.title, facts.durationSeconds, result.link, result.videoId,
                request.base, request.paths, jobID, request.fileManager);
            throw ShareError("cancelled");
        }
        UploadDesk::remember(pathText, facts.title, facts.durationSeconds, result.link, result.videoId, request.base,
            request.paths, jobID, result.emailError, request.fileManager);
        // The upload itself succeeded and its link is already remembered. Only the mail problem is
        // reported, with the link attached.
        if (result.emailError)
            throw ShareError(*result.emailError, result.link);
        return result.link;
    } catch (const ShareError& error) {
        // Applies only to a reused session. The saved session is read again and passed along with
        // the refused token, so a sign-in made meanwhile can be told from the one that failed.
        if (session.reused && error.isExpiredLogin())
            detail::forgetExpiredLogin(session.token, detail::savedSession(request.paths, request.fileManager),
                request.paths, request.fileManager);
        throw;
    }
}

} // namespace

// Base, token and recipient are settled before upload starts, so an error from one of them leaves
// no row in the queue.
std::string ShareDesk::shareFile(const fs::path& path, std::string_view base, std::string_view desktopToken,
    const std::optional<std::string>& email, const LegacyPaths& paths, ShareTransport& transport,
    FileManager& fileManager, const ShareOptions& options)
{
    const auto required = requiredBase(base);
    const auto token = detail::shareDesktopToken(required, desktopToken, paths, fileManager);
    const auto recipient = optionalEmail(email);
    return upload({path, required, token, recipient, paths, transport, fileManager, options, resumeHook(options.resume)});
}

std::string ShareDesk::shareLatest(const LegacyPaths& paths, std::string_view base, std::string_view desktopToken,
    const std::optional<std::string>& email, ShareTransport& transport, FileManager& fileManager,
    std::function<void(const LegacyPaths&)> resume)
{
    const auto required = requiredBase(base);
    const auto token = detail::shareDesktopToken(required, desktopToken, paths, fileManager);
    const auto recipient = optionalEmail(email);
    // Looked for after the sign-in checks, so with no token and an empty library the caller hears
    // about the token first.
    const auto newest = newestTake(paths, fileManager);
    if (!newest)
        throw ShareError(std::string(libraryEmpty));
    // A named local because Request keeps a reference to it, and it lives until upload returns.
    const ShareOptions options;
    return upload({*newest, required, token, recipient, paths, transport, fileManager, options, resumeHook(resume)});
}

std::string ShareDesk::shareHelp(std::string_view token, bool hasTake)
{
    // The missing sign-in is named first, even when there is no take either.
    if (isBlank(token))
        return "Sign in before sharing.";
    return hasTake ? "Share the selected take" : "Record a take first.";
}

} // namespace ostrel
