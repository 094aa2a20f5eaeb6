// The upload-and-share exchange of ShareClient: one movie from disk to a share link.
#include "Share/ShareClient.hpp"

#include "Home/LegacyPaths.hpp"
#include "Share/ShareDeskFacts.hpp"
#include "Share/ShareError.hpp"
#include "Share/UploadDeskBookkeeping.hpp"
#include "Share/UploadGates.hpp"
#include "Share/UploadProgressSink.hpp"
#include "Share/UploadQueue.hpp"
#include "Share/WebCopy.hpp"
#include "Support/FileManager.hpp"
#include "Support/Log.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

// Upper bound on the rounds of mailing recipients who were added while the share ran, so that a
// queue that keeps growing cannot hold the call forever. Whoever is left after the last round is
// kept on the job.
constexpr int recipientPasses = 8;
constexpr const char* cancelledMark = "cancelled";

// Removes the web copy on every way out of the exchange.
class CopyGuard {
public:
    // Takes its own copy of the path, so the caller can go on using the original. An unset path
    // means the take itself is being uploaded, and nothing is removed.
    CopyGuard(std::optional<fs::path> copy, FileManager& fileManager) : m_copy(std::move(copy)), m_fileManager(fileManager) {}
    ~CopyGuard()
    {
        if (!m_copy)
            return;
        try {
            m_fileManager.removeItem(*m_copy);
        } catch (const std::exception& error) {
            // The destructor may run while another exception unwinds the stack; letting a second
            // one out would end the program, so it is only logged.
            Log::failure("could not remove the web copy", error);
        }
    }
    // Two guards for one path would remove the file twice.
    CopyGuard(const CopyGuard&) = delete;
    CopyGuard& operator=(const CopyGuard&) = delete;

private:
    std::optional<fs::path> m_copy;
    FileManager& m_fileManager;
};

std::optional<std::string> textMember(const nlohmann::json& object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

bool containsLower(const std::vector<std::string>& list, std::string_view text)
{
    const auto wanted = lowercased(text);
    return std::any_of(list.begin(), list.end(), [&](const std::string& entry) { return lowercased(entry) == wanted; });
}

std::string problemText(const std::exception& error)
{
    return error.what();
}

} // namespace

// Runs the stages in a fixed order, each needing the result of the one before: object key, stored
// bytes, video id, link. What has to be undone on failure grows along the way, so the clean-up
// differs by stage: abort the object, abort object and poster, or revoke the share.
ShareClient::UploadResult ShareClient::uploadAndShare(const UploadRequest& request, FileManager& fileManager) const
{
    // Progress is tied to the job, so a call without a job ID reports nothing.
    auto report = [&request](double value) {
        if (request.jobID)
            UploadProgressSink::shared().report(*request.jobID, value);
    };
    // An empty std::function would throw when called, so it is tested first and counts as not
    // cancelled.
    auto isCancelled = [&request] { return request.cancelled && request.cancelled(); };

    const auto copy = WebCopy::make(request.file, WebCopy::folder(), fileManager);
    // Set up right after the copy is made, before the first step below that can throw.
    const CopyGuard guard(copy, fileManager);
    const fs::path uploadFile = copy ? *copy : request.file;
    // Even when the copy is sent, the name comes from the take and not from the copy's own path.
    std::string uploadName = copy ? WebCopy::uploadName(request.file) : request.file.filename().string();
    if (uploadName.empty())
        uploadName = "video.mp4";

    const auto contentType = ShareDesk::contentType(uploadFile);
    const auto cookie = ShareDesk::sessionCookie(m_base, request.session);
    const auto size = ShareDesk::fileLength(uploadFile, fileManager);

    const auto upload = post("/api/upload", cookie, {{"filename", uploadName}, {"contentType", contentType}, {"size", size}});
    const auto presigned = textMember(upload, "presignedUrl");
    const auto videoUrl = textMember(upload, "videoUrl");
    const auto key = textMember(upload, "key");
    if (!presigned || !videoUrl || !key)
        throw ShareError("json: expected an upload");
    // Kept on the row until the step ends, so that an upload a crash cuts off is aborted later.
    if (request.jobID && request.paths)
        UploadDesk::noteUploadKey(*request.jobID, *key, *request.paths, fileManager);
    report(0.15);

    std::uint64_t length = 0;
    try {
        // Measured again for the PUT, so Content-Length follows the file as it is now and not the
        // size announced earlier. It stands inside the try so that a ShareError from reading the
        // length also aborts the announced key.
        length = ShareDesk::fileLength(uploadFile, fileManager);
        ShareRequest put;
        put.method = "PUT";
        put.url = *presigned;
        put.headers = {{"Content-Type", contentType}, {"Content-Length", std::to_string(length)}};
        put.file = uploadFile;
        accept(m_transport->send(put));
    } catch (const ShareError&) {
        abort(*key, cookie);
        throw;
    }
    report(0.7);
    // Only the stored object exists at this point, so an abort is enough to undo the upload.
    if (isCancelled()) {
        abort(*key, cookie);
        throw ShareError(cancelledMark);
    }

    // A missing poster does not stop the share; the record then simply has no "thumbnailUrl".
    const auto poster = uploadThumbnail(request.thumbnail, cookie);
    report(0.8);

    nlohmann::json record = {{"title", request.title}, {"url", *videoUrl}};
    if (request.durationSeconds)
        record["duration"] = *request.durationSeconds;
    if (poster)
        record["thumbnailUrl"] = poster->url;
    std::string id;
    try {
        const auto created = post("/api/videos", cookie, record);
        const auto made = textMember(created, "id");
        if (!made || made->empty())
            throw ShareError("json: expected a video");
        id = *made;
    } catch (...) {
        abort(*key, cookie);
        // The keys are compared so that one object is not aborted twice.
        if (poster && poster->key != *key)
            abort(poster->key, cookie);
        throw;
    }

    // Called before the cancel check, so the caller knows the video's id even if the exchange
    // stops right here.
    if (request.onCreated)
        request.onCreated(id);
    if (isCancelled())
        throw ShareError(cancelledMark);
    report(0.9);

    // The upload may have taken long, so the job is read again from the queue: a non-blank e-mail
    // on its row replaces the one given in the request.
    std::optional<std::string> recipient = request.email;
    if (request.jobID) {
        if (request.paths) {
            for (const auto& job : UploadQueue::load(UploadDesk::file(*request.paths), fileManager)) {
                if (job.id == *request.jobID) {
                    if (job.email && !isBlank(*job.email))
                        recipient = trimmed(*job.email);
                    break;
                }
            }
        }
        // Marked before the request goes out, so recipientsStillOwed() no longer offers this
        // address and it is not mailed a second time.
        if (recipient && !recipient->empty())
            UploadEmailGate::shared().mark(*request.jobID, *recipient);
    }
    const bool hasRecipient = recipient && !recipient->empty();

    nlohmann::json share = {{"videoId", id}};
    if (hasRecipient)
        share["email"] = *recipient;
    const auto shared = post("/api/share", cookie, share);
    const auto link = textMember(shared, "shareLink");
    if (!link || link->empty())
        throw ShareError("json: expected a share link");
    report(1.0);
    UploadResult result {*link, id, std::nullopt};
    if (hasRecipient) {
        if (const auto problem = textMember(shared, "emailError"); problem && !isBlank(*problem))
            result.emailError = trimmed(*problem);
    }

    // Ends a cancelled call once a link exists. If the revoke succeeds, the call throws
    // "cancelled"; if it fails, the link may still work, so the result is returned and the caller
    // learns of it.
    auto revokeExit = [&]() -> UploadResult {
        try {
            revokeVideo(request.session, id);
        } catch (const std::exception&) {
            return result;
        }
        throw ShareError(cancelledMark);
    };
    if (isCancelled())
        return revokeExit();

    if (request.jobID && request.paths) {
        const auto& jobID = *request.jobID;
        const auto& paths = *request.paths;
        std::vector<std::string> sent;
        std::vector<std::string> failed;
        if (hasRecipient) {
            if (result.emailError)
                failed.push_back(trimmed(*recipient));
            else
                sent.push_back(*recipient);
        }
        // Addresses handled in this call, in lower case. Failed ones are added in the loop too, so
        // a later pass does not try them again.
        std::vector<std::string> seen;
        for (const auto& entry : sent)
            seen.push_back(lowercased(entry));
        // Joins the problems with a space, so an earlier one is not overwritten.
        auto addProblem = [&result](const std::string& problem) {
            result.emailError = result.emailError ? *result.emailError + " " + problem : problem;
        };
        // Each pass reads the queue afresh. If B is owed at first and C is added while B is being
        // mailed, pass 0 mails B, pass 1 mails C, and pass 2 finds nobody and stops.
        for (int pass = 0; pass < recipientPasses; ++pass) {
            std::vector<std::string> fresh;
            for (const auto& address : recipientsStillOwed(sent, jobID, paths, fileManager)) {
                if (std::find(seen.begin(), seen.end(), lowercased(address)) == seen.end())
                    fresh.push_back(address);
            }
            if (fresh.empty())
                break;
            for (const auto& address : fresh) {
                if (isCancelled())
                    return revokeExit();
                seen.push_back(lowercased(address));
                UploadEmailGate::shared().mark(jobID, address);
                std::optional<std::string> problem;
                try {
                    const auto answer = post("/api/share", cookie, {{"videoId", id}, {"email", address}});
                    if (const auto mailed = textMember(answer, "emailError"); mailed && !isBlank(*mailed))
                        problem = trimmed(*mailed);
                } catch (const std::exception& error) {
                    // One failed address must not keep the others from being mailed, so the error
                    // becomes text and the loop goes on.
                    problem = problemText(error);
                }
                if (problem) {
                    addProblem(*problem);
                    failed.push_back(address);
                } else {
                    sent.push_back(address);
                }
            }
        }
        // Catches whoever was added after the last look or is left over from the final pass. They
        // were not mailed, so they join the failed ones, and the general text is set only when no
        // more exact problem is known.
        for (const auto& address : recipientsStillOwed(sent, jobID, paths, fileManager)) {
            if (containsLower(failed, address))
                continue;
            failed.push_back(address);
            if (!result.emailError)
                result.emailError = "A recipient was added during the share.";
        }
        if (!failed.empty())
            keepFailedRecipients(failed, jobID, paths, fileManager);
    }
    if (isCancelled())
        return revokeExit();
    return result;
}

std::vector<std::string> ShareClient::recipientsStillOwed(const std::vector<std::string>& sent, std::string_view jobID,
    const LegacyPaths& paths, const FileManager& fileManager)
{
    const auto rows = UploadQueue::load(UploadDesk::file(paths), fileManager);
    const auto job = std::find_if(rows.begin(), rows.end(), [jobID](const UploadJob& row) { return row.id == jobID; });
    if (job == rows.end())
        return {};
    std::vector<std::string> owed;
    for (const auto& address : UploadJob::owedEmails(*job)) {
        // The two tests cover different cases: `sent` holds this call's successes, while the gate
        // also holds addresses that were marked and then failed. Those are not returned here and
        // reach the job again through keepFailedRecipients().
        if (containsLower(sent, address) || UploadEmailGate::shared().contains(jobID, address))
            continue;
        owed.push_back(address);
    }
    return owed;
}

void ShareClient::keepFailedRecipients(const std::vector<std::string>& failed, std::string_view jobID,
    const LegacyPaths& paths, FileManager& fileManager)
{
    std::vector<std::string> kept;
    for (const auto& address : failed) {
        if (!isBlank(address))
            kept.push_back(trimmed(address));
    }
    if (kept.empty())
        return;
    // Held from the load to the save, so that a change made by another holder of the lock in
    // between is not overwritten with old rows.
    const std::scoped_lock lock(UploadFileLock::shared());
    const auto url = UploadDesk::file(paths);
    auto rows = UploadQueue::load(url, fileManager);
    const auto job = std::find_if(rows.begin(), rows.end(), [jobID](const UploadJob& row) { return row.id == jobID; });
    if (job == rows.end())
        return;
    job->email = kept.front();
    // Replaces both fields and does not merge: with A, B and C kept, A becomes the e-mail and B
    // and C are pending. The check for an empty list above makes front() and begin() + 1 valid.
    job->pendingEmails.assign(kept.begin() + 1, kept.end());
    UploadQueue::saveOrLog(rows, url, fileManager);
}

} // namespace ostrel
