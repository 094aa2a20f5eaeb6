/*
 * Records in the upload queue what became of a share: a video id, a finished link, mail that
 * failed, or a link that could not be revoked. Each operation reads the session's account key or
 * finishes its network work first, then takes the file lock, reloads the rows, changes one and
 * saves the list. A row is found by job id when the caller has one, otherwise by path, account and
 * base. Failed rows get special care in rememberDirect and refreshLinked: they stay failed while
 * recipients are still owed, so a new link does not wipe out outstanding mail.
 */
#include "Share/UploadDeskOutcomes.hpp"

#include "Home/LegacyPaths.hpp"
#include "Share/ShareClient.hpp"
#include "Share/ShareDeskDetail.hpp"
#include "Share/ShareDeskSession.hpp"
#include "Share/ShareDeskVideos.hpp"
#include "Share/ShareError.hpp"
#include "Share/UploadDeskBookkeeping.hpp"
#include "Share/UploadDeskDetail.hpp"
#include "Share/UploadGates.hpp"
#include "Share/UploadQueue.hpp"
#include "Support/FileManager.hpp"
#include "Support/Log.hpp"
#include "Support/Text.hpp"
#include "Support/UUID.hpp"

#include <algorithm>

namespace ostrel {

namespace {

using Jobs = UploadQueue::Jobs;

// Borrows its texts and the session key from the caller's frame, so it must not outlive the call
// that builds it.
struct LinkFields {
    std::string_view link;
    std::string_view videoId;
    std::string_view title;
    std::optional<std::int64_t> durationSeconds;
    std::string_view base;
    const std::optional<std::string>& sessionKey;
};

std::optional<std::string> nonBlankTrimmed(const std::optional<std::string>& text)
{
    if (!text || isBlank(*text))
        return std::nullopt;
    return trimmed(*text);
}

bool sameRecipient(std::string_view lhs, std::string_view rhs)
{
    return lowercased(lhs) == lowercased(rhs);
}

// Writes a link into an existing row without losing what the row already knows. The link and the
// base are overwritten, but a blank video id, a blank title or a missing duration leaves the
// stored value. The account is filled in only when the row has none, so a row is not moved to
// another account.
void applyLink(UploadJob& job, const LinkFields& fields)
{
    if ((!job.account || isBlank(*job.account)) && fields.sessionKey && !fields.sessionKey->empty())
        job.account = fields.sessionKey;
    job.shareLink = std::string(fields.link);
    if (!isBlank(fields.videoId))
        job.videoId = std::string(fields.videoId);
    if (!isBlank(fields.title))
        job.title = std::string(fields.title);
    if (fields.durationSeconds)
        job.durationSeconds = fields.durationSeconds;
    job.base = UploadDesk::normalizeBase(fields.base);
}

// Builds a finished row for a share the queue has no row for. It gets a fresh id, not the caller's
// job id, and has no recipients. Unlike applyLink it copies the title and video id even when they
// are blank, as there is no older value to keep.
UploadJob newDoneRow(std::string_view path, const LinkFields& fields, std::optional<std::string> lastError)
{
    UploadJob job;
    job.id = makeUUID();
    job.path = std::string(path);
    job.title = std::string(fields.title);
    job.durationSeconds = fields.durationSeconds;
    job.state = "done";
    job.shareLink = std::string(fields.link);
    job.lastError = std::move(lastError);
    job.progress = 1;
    job.videoId = std::string(fields.videoId);
    job.base = UploadDesk::normalizeBase(fields.base);
    job.account = fields.sessionKey;
    return job;
}

// Adds an error to the row's unless it already says it (letter case ignored).
void mergeError(UploadJob& job, std::string_view error)
{
    const auto old = job.lastError ? trimmed(*job.lastError) : std::string();
    if (old.empty()) {
        job.lastError = std::string(error);
        return;
    }
    // This is a substring test, so "Mail refused" is not added to "Upload stopped. mail refused",
    // while a new text is appended after a space. Repeated attempts with the same error therefore
    // do not lengthen the message.
    if (lowercased(old).find(lowercased(error)) != std::string::npos)
        return;
    job.lastError = old + " " + std::string(error);
}

// Needs at least one recipient, because front() and begin() + 1 are undefined on an empty list.
// The first becomes the row's address and the rest are pending, in the same order.
void setRecipients(UploadJob& job, const std::vector<std::string>& recipients)
{
    job.email = recipients.front();
    job.pendingEmails.assign(recipients.begin() + 1, recipients.end());
}

// The iterator points into the given list and is invalid once that list grows or is replaced.
Jobs::iterator byID(Jobs& rows, std::string_view id)
{
    return std::find_if(rows.begin(), rows.end(), [id](const UploadJob& job) { return job.id == id; });
}

// The take's row of a recording outcome: by path, the session's account and the base (a blank
// stored base passes), optionally skipping some states.
Jobs::iterator byPath(Jobs& rows, std::string_view path, std::string_view base, const std::optional<std::string>& key,
    std::initializer_list<std::string_view> skipped)
{
    return std::find_if(rows.begin(), rows.end(), [&](const UploadJob& job) {
        // With an empty skip list, rows in any state qualify. The first match in file order wins.
        return job.path == path && std::find(skipped.begin(), skipped.end(), job.state) == skipped.end()
            && detail::uploadAccountPasses(job, key) && detail::uploadBasePasses(job, base, /*blankPasses=*/true);
    });
}

// A space goes in only once there is text before it, so "", "a", "b" gives "a b".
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

} // namespace

// Stores the video id on an unfinished row before the share has completed. It never adds a row,
// and a cancelled or done row is left alone whichever way it is looked up. When a job id is given,
// the path is not compared.
void UploadDesk::noteVideo(std::string_view path, std::string_view videoId, std::string_view base,
    const LegacyPaths& paths, const std::optional<std::string>& jobID, FileManager& fileManager)
{
    const auto video = trimmed(videoId);
    if (video.empty())
        return;
    // The account key is read before the lock is taken, so the lock covers only the work on the
    // queue file.
    const auto key = ShareDesk::accountKey(paths, fileManager);
    const std::scoped_lock lock(UploadFileLock::shared());
    auto rows = UploadQueue::load(file(paths), fileManager);
    auto row = jobID ? std::find_if(rows.begin(), rows.end(), [&](const UploadJob& job) {
        return job.id == *jobID && job.state != "cancelled" && job.state != "done";
    })
                     : byPath(rows, path, base, key, {"cancelled", "done"});
    if (row == rows.end())
        return;
    row->videoId = video;
    row->base = normalizeBase(base);
    UploadQueue::saveOrLog(rows, UploadDesk::file(paths), fileManager);
}

void UploadDesk::remember(std::string_view path, std::string_view title, std::optional<std::int64_t> durationSeconds,
    std::string_view link, std::string_view videoId, std::string_view base, const LegacyPaths& paths,
    const std::optional<std::string>& jobID, const std::optional<std::string>& deliveryError, FileManager& fileManager)
{
    const auto key = ShareDesk::accountKey(paths, fileManager);
    const LinkFields fields {link, videoId, title, durationSeconds, base, key};
    const std::scoped_lock lock(UploadFileLock::shared());
    auto rows = UploadQueue::load(file(paths), fileManager);
    auto row = jobID ? byID(rows, *jobID) : byPath(rows, path, base, key, {"cancelled"});
    // Only a lookup by job id can arrive here with a cancelled row, and returning keeps the
    // cancellation. The lookup by path skips such rows, so there a cancelled row does not stop a
    // new done row from being added.
    if (row != rows.end() && row->state == "cancelled")
        return;
    if (row == rows.end()) {
        rows.push_back(newDoneRow(path, fields, nonBlankTrimmed(deliveryError)));
    } else {
        applyLink(*row, fields);
        row->state = "done";
        row->progress = 1;
        // The error is replaced, not merged: a share without a delivery error clears the one from
        // an earlier attempt.
        row->lastError = nonBlankTrimmed(deliveryError);
    }
    UploadQueue::saveOrLog(rows, UploadDesk::file(paths), fileManager);
}

// Records a share made outside the queue and reconciles its mail results with what a queued row
// still owes. A missing row is added as done, with the joined errors. A failed row is settled
// recipient by recipient, and a row in another state simply becomes done.
void UploadDesk::rememberDirect(std::string_view path, std::string_view title,
    std::optional<std::int64_t> durationSeconds, std::string_view link, std::string_view videoId, std::string_view base,
    const LegacyPaths& paths, const std::vector<std::string>& delivered, const std::vector<FailedRecipient>& failed,
    FileManager& fileManager)
{
    const auto key = ShareDesk::accountKey(paths, fileManager);
    const LinkFields fields {link, videoId, title, durationSeconds, base, key};
    std::vector<std::string> errors;
    for (const auto& entry : failed) {
        if (!isBlank(entry.error))
            errors.push_back(trimmed(entry.error));
    }
    const auto mergedErrors = joined(errors);

    const std::scoped_lock lock(UploadFileLock::shared());
    auto rows = UploadQueue::load(file(paths), fileManager);
    auto row = byPath(rows, path, base, key, {"cancelled"});
    if (row == rows.end()) {
        std::vector<std::string> all;
        for (const auto& entry : failed)
            all.push_back(entry.error);
        rows.push_back(newDoneRow(path, fields, nonBlankTrimmed(joined(all))));
        UploadQueue::saveOrLog(rows, UploadDesk::file(paths), fileManager);
        return;
    }
    applyLink(*row, fields);
    if (row->state == "failed") {
        std::vector<std::string> owed;
        // Example: the row owes a and b, mail reached "A", and c failed. Address a is dropped
        // because case is ignored, b stays, and the loop after this one adds c, so the row owes b
        // and c.
        for (const auto& address : UploadJob::owedEmails(*row)) {
            if (std::none_of(delivered.begin(), delivered.end(), [&](const std::string& d) { return sameRecipient(d, address); }))
                owed.push_back(address);
        }
        for (const auto& entry : failed) {
            const auto address = trimmed(entry.email);
            // An address already owed is not added again, so no recipient is listed twice.
            if (!address.empty()
                && std::none_of(owed.begin(), owed.end(), [&](const std::string& o) { return sameRecipient(o, address); }))
                owed.push_back(address);
        }
        // While someone is still owed, the row stays failed and keeps its retry time, and the new
        // errors are added to the old. Once nobody is owed, the row becomes done and its
        // recipients, retry time and old error go.
        if (!owed.empty()) {
            setRecipients(*row, owed);
            if (!isBlank(mergedErrors))
                mergeError(*row, mergedErrors);
        } else {
            row->state = "done";
            row->progress = 1;
            row->nextAttemptUnix.reset();
            row->email.reset();
            row->pendingEmails.clear();
            row->lastError = nonBlankTrimmed(mergedErrors);
        }
    } else {
        row->state = "done";
        row->progress = 1;
        row->lastError = nonBlankTrimmed(mergedErrors);
    }
    UploadQueue::saveOrLog(rows, UploadDesk::file(paths), fileManager);
}

// Makes sure a link that exists is not lost from the row. No state is skipped in either lookup, so
// even a cancelled row becomes done and shows the link. An unknown row is not created, and the
// row's last error is kept.
void UploadDesk::preserveLink(std::string_view path, std::string_view title, std::optional<std::int64_t> durationSeconds,
    std::string_view link, std::string_view videoId, std::string_view base, const LegacyPaths& paths,
    const std::optional<std::string>& jobID, FileManager& fileManager)
{
    const auto key = ShareDesk::accountKey(paths, fileManager);
    const LinkFields fields {link, videoId, title, durationSeconds, base, key};
    const std::scoped_lock lock(UploadFileLock::shared());
    auto rows = UploadQueue::load(file(paths), fileManager);
    auto row = jobID ? byID(rows, *jobID) : byPath(rows, path, base, key, {});
    if (row == rows.end())
        return;
    applyLink(*row, fields);
    row->state = "done";
    row->progress = 1;
    row->nextAttemptUnix.reset();
    UploadQueue::saveOrLog(rows, UploadDesk::file(paths), fileManager);
}

// Tries to withdraw a shared video and falls back to keeping its link. On success the queue is not
// touched. On any failure the link may still work, so it is written to the job's row, where the
// user can find it.
void UploadDesk::revokeOrKeep(std::string_view link, std::string_view videoId, const UploadJob& job,
    std::string_view base, const LegacyPaths& paths, ShareTransport& transport, FileManager& fileManager)
{
    try {
        const auto required = ShareDesk::requiredBase(base);
        const auto desktopToken = ShareDesk::cachedDesktopToken(required, paths, fileManager);
        // A missing token is thrown as an error so that it takes the same path as a failed
        // request: logged, with the link kept.
        if (!desktopToken)
            throw ShareError(std::string(ShareDesk::desktopTokenRequired));
        const auto session = detail::sessionForShare(required, *desktopToken, paths, transport, fileManager);
        ShareClient(ShareDesk::trimSlash(required), transport).revokeVideo(session.token, videoId);
        return;
    } catch (const std::exception& error) {
        Log::failure("could not revoke the shared video of " + job.path + "; its link is kept", error);
    }
    const auto key = ShareDesk::accountKey(paths, fileManager);
    const LinkFields fields {link, videoId, job.title, job.durationSeconds, base, key};
    const std::scoped_lock lock(UploadFileLock::shared());
    auto rows = UploadQueue::load(file(paths), fileManager);
    auto row = byID(rows, job.id);
    if (row == rows.end())
        return;
    // The state is not tested first, so a row cancelled in the meantime also turns done and
    // carries the link.
    applyLink(*row, fields);
    row->state = "done";
    row->progress = 1;
    row->nextAttemptUnix.reset();
    UploadQueue::saveOrLog(rows, UploadDesk::file(paths), fileManager);
}

// Shares an already uploaded video again, optionally mailing one recipient, and returns the
// updated row. It runs in three steps: find the row under the lock, make the request without it,
// then lock again and apply the result to freshly loaded rows. None means there was no usable link
// and video to begin with, or the row vanished during the request.
std::optional<UploadJob> UploadDesk::refreshLinked(std::string_view path, std::string_view base,
    const std::optional<std::string>& email, const LegacyPaths& paths, ShareTransport& transport,
    const std::optional<std::string>& account, FileManager& fileManager)
{
    std::string rowID;
    std::string video;
    {
        const std::scoped_lock lock(UploadFileLock::shared());
        const auto url = file(paths);
        if (!UploadQueue::existingLink(UploadQueue::load(url, fileManager), path, base, account))
            return std::nullopt;
        const auto stored = existingVideoID(path, base, paths, account, fileManager);
        if (!stored)
            return std::nullopt;
        const auto rows = UploadQueue::load(url, fileManager);
        // The base is not compared here because existingVideoID has already matched it when
        // choosing this video id.
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const UploadJob& job) {
            return job.path == path && job.videoId == *stored && job.state != "cancelled"
                && detail::uploadAccountPasses(job, account);
        });
        if (row == rows.end())
            return std::nullopt;
        rowID = row->id;
        video = *stored;
    }
    const auto recipient = email ? trimmed(*email) : std::string();
    // The gate is marked before the request goes out, under the id of the row found above.
    if (!recipient.empty())
        UploadEmailGate::shared().mark(rowID, recipient);
    // The lock is not held here, since the request can take long and would block every other queue
    // writer. If it throws, the queue file has not been changed.
    const auto shared = ShareDesk::shareExisting(video, base, "", recipient.empty() ? std::nullopt : email, paths,
        transport, fileManager);

    const std::scoped_lock lock(UploadFileLock::shared());
    auto rows = UploadQueue::load(file(paths), fileManager);
    // The row is looked up again by id because the file may have changed during the request, so
    // neither the old position nor the old contents can be relied on.
    auto row = byID(rows, rowID);
    if (row == rows.end())
        return std::nullopt;
    const bool failedRow = row->state == "failed";
    const auto problem = shared.emailError ? trimmed(*shared.emailError) : std::string();
    // Nobody was to be mailed, so a failed row gets only the new link and keeps its error and owed
    // recipients. Other rows go through replaceLink.
    if (recipient.empty()) {
        if (failedRow)
            row->shareLink = shared.link;
        else
            rows = UploadQueue::replaceLink(rows, rowID, shared.link, shared.emailError);
    } else if (!problem.empty()) {
        // The mail failed. A failed row stays failed, gains the problem text and owes this
        // recipient too: owing a, with b failing now, it owes a and b. If b was already owed, in
        // any letter case, the list stays the same.
        if (failedRow) {
            row->shareLink = shared.link;
            mergeError(*row, problem);
            auto owed = UploadJob::owedEmails(*row);
            if (std::none_of(owed.begin(), owed.end(), [&](const std::string& o) { return sameRecipient(o, recipient); }))
                owed.push_back(recipient);
            setRecipients(*row, owed);
        } else {
            rows = UploadQueue::replaceLink(rows, rowID, shared.link, problem);
        }
    } else {
        // No problem was reported, so this recipient counts as served and is taken off the owed
        // list.
        std::vector<std::string> still;
        for (const auto& address : UploadJob::owedEmails(*row)) {
            if (!sameRecipient(address, recipient))
                still.push_back(address);
        }
        // A failed row that owed a and b and has now served a keeps owing b and stays failed. If a
        // was the only one, or the row had not failed, replaceLink is used without an error.
        if (!still.empty() && failedRow) {
            row->shareLink = shared.link;
            setRecipients(*row, still);
        } else {
            rows = UploadQueue::replaceLink(rows, rowID, shared.link, std::nullopt);
        }
    }
    UploadQueue::saveOrLog(rows, UploadDesk::file(paths), fileManager);
    // Some branches above replace the whole list, which invalidates the earlier iterator, so the
    // row is searched for once more before it is copied out.
    const auto found = byID(rows, rowID);
    if (found == rows.end())
        return std::nullopt;
    return *found;
}

} // namespace ostrel
