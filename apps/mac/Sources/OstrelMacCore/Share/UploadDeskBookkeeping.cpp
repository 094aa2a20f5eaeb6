/*
 * Applies lookups and small edits to the persisted upload queue, each one loading the rows,
 * finding or transforming them and, for an edit, saving the list. Because a save writes the whole
 * list, the shared file lock must span a writer's load and save, or rows written by another thread
 * in between would be lost. The edits that look a row up by id do nothing when the file no longer
 * holds it. The last functions read and store the automatic-upload choice in the settings file,
 * separately from the queue.
 */
#include "Share/UploadDeskBookkeeping.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibrarySettings.hpp"
#include "Share/ShareConstants.hpp"
#include "Share/UploadDeskDetail.hpp"
#include "Share/UploadGates.hpp"
#include "Share/UploadQueue.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"
#include "Support/TextMatch.hpp"
#include "Support/UserError.hpp"

#include "Platform/Keychain/Keychain.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <system_error>

namespace ostrel {

// Only two known accounts can disagree: a row stored for "Team A" passes for " team a " and for no
// account at all, and fails for "Team B".
bool detail::uploadAccountPasses(const UploadJob& job, const std::optional<std::string>& account)
{
    if (!account || isBlank(*account) || !job.account || isBlank(*job.account))
        return true;
    return equalIgnoringCaseAndMarks(trimmed(*account), trimmed(*job.account));
}

bool detail::uploadBasePasses(const UploadJob& job, std::string_view base, bool blankPasses)
{
    if (!job.base || job.base->empty() || (blankPasses && isBlank(*job.base)))
        return true;
    // Both sides are normalised, so "a/b//" and " a/b" agree while "A/b" does not, since letter
    // case is kept.
    return UploadDesk::normalizeBase(*job.base) == UploadDesk::normalizeBase(base);
}

static std::optional<std::string> nonBlankTrimmed(const std::optional<std::string>& text)
{
    if (!text || isBlank(*text))
        return std::nullopt;
    return trimmed(*text);
}

std::filesystem::path UploadDesk::file(const LegacyPaths& paths)
{
    return paths.dotOstrel() / std::string(ShareConstants::queueFileName);
}

std::string UploadDesk::normalizeBase(std::string_view base)
{
    return UploadQueue::normalizedBase(base);
}

// Takes no lock itself, which lets refreshLinked call it while holding one. Rows are tried in file
// order, and a matching row without a video id is passed over rather than ending the search.
std::optional<std::string> UploadDesk::existingVideoID(std::string_view path, std::string_view base,
    const LegacyPaths& paths, const std::optional<std::string>& account, const FileManager& fileManager)
{
    for (const auto& job : UploadQueue::load(file(paths), fileManager)) {
        if (job.path == path && job.state != "cancelled" && job.videoId && !job.videoId->empty()
            && detail::uploadAccountPasses(job, account) && detail::uploadBasePasses(job, base))
            return job.videoId;
    }
    return std::nullopt;
}

UploadJob UploadDesk::enqueueRecording(const std::filesystem::path& path, const LegacyPaths& paths,
    std::string_view title, std::optional<std::int64_t> durationSeconds, std::string_view base, bool manual,
    const std::optional<std::string>& account, const std::optional<std::string>& email, FileManager& fileManager,
    std::string_view id)
{
    // Held until the function returns, so no other writer can slip in between the load and the
    // save. It is also released when the save throws.
    const std::scoped_lock lock(UploadFileLock::shared());
    const auto url = file(paths);
    auto entered = UploadQueue::enqueue(UploadQueue::load(url, fileManager), path.string(), title, durationSeconds, id,
        normalizeBase(base), manual, account, email);
    // Uses save rather than saveOrLog, so a recording that could not be queued is reported to the
    // caller.
    UploadQueue::save(entered.jobs, url, fileManager);
    return entered.job;
}

// Edits one row in place for a manual share. It does not take the lock, so the caller can claim a
// row as one step of a longer locked sequence. A row that is neither failed nor revoked keeps its
// state, error and progress and gains only the manual mark and the recipient.
void UploadDesk::claimInFlightUnlocked(std::string_view id, const std::optional<std::string>& email,
    const LegacyPaths& paths, FileManager& fileManager)
{
    const auto url = file(paths);
    auto rows = UploadQueue::load(url, fileManager);
    const auto row = std::find_if(rows.begin(), rows.end(), [id](const UploadJob& job) { return job.id == id; });
    if (row == rows.end())
        return;
    row->manual = true;
    const auto recipient = email ? trimmed(*email) : std::string();
    // The gates are cleared by row id. If the cancel gate kept the id, shareWasCancelled would go
    // on answering true after the row is queued again. The old recipients are replaced, not
    // merged, so a missing address leaves an empty one here.
    if (row->state == "revoked") {
        UploadCancelGate::shared().clear(row->id);
        UploadEmailGate::shared().clear(row->id);
        row->email = recipient;
        row->pendingEmails.clear();
    } else {
        UploadQueue::mergeManualRecipient(row->email, row->pendingEmails, recipient);
    }
    // This test must come after the revoked branch above, because it overwrites the state that
    // branch looks at.
    if (row->state == "failed" || row->state == "revoked") {
        row->state = "queued";
        row->lastError.reset();
        row->progress = 0;
        row->nextAttemptUnix.reset();
    }
    UploadQueue::saveOrLog(rows, url, fileManager);
}

bool UploadDesk::shareWasCancelled(std::string_view id, const std::filesystem::path& url, const FileManager& fileManager)
{
    if (UploadCancelGate::shared().contains(id))
        return true;
    // The lock covers only the load. The search then runs on a local copy, so other writers are
    // not held up by it.
    UploadQueue::Jobs rows;
    {
        const std::scoped_lock lock(UploadFileLock::shared());
        rows = UploadQueue::load(url, fileManager);
    }
    const auto row = std::find_if(rows.begin(), rows.end(), [id](const UploadJob& job) { return job.id == id; });
    return row != rows.end() && row->state == "cancelled";
}

// The queue file is read again because the recipient may have changed since the job was copied. A
// stored address wins even when it is blank: with "a" in the job and "" in the row the result is
// none. The job's own address counts only when the row is gone or has no address.
std::optional<std::string> UploadDesk::freshEmail(const UploadJob& job, const std::filesystem::path& url,
    const FileManager& fileManager)
{
    std::optional<std::string> address = job.email;
    for (const auto& row : UploadQueue::load(url, fileManager)) {
        if (row.id == job.id) {
            if (row.email)
                address = row.email;
            break;
        }
    }
    return nonBlankTrimmed(address);
}

void UploadDesk::keepOwed(std::string_view id, const std::vector<std::string>& recipients, const LegacyPaths& paths,
    FileManager& fileManager)
{
    // An empty list must stop here, since front() and begin() + 1 below need at least one element.
    // It therefore leaves the row's recipients as they are and does not clear them.
    if (recipients.empty())
        return;
    const std::scoped_lock lock(UploadFileLock::shared());
    const auto url = file(paths);
    auto rows = UploadQueue::load(url, fileManager);
    const auto row = std::find_if(rows.begin(), rows.end(), [id](const UploadJob& job) { return job.id == id; });
    if (row == rows.end())
        return;
    // The order is kept: a, b, c becomes email a with b and c pending.
    row->email = recipients.front();
    row->pendingEmails.assign(recipients.begin() + 1, recipients.end());
    UploadQueue::saveOrLog(rows, url, fileManager);
}

void UploadDesk::noteUploadKey(std::string_view id, const std::optional<std::string>& key, const LegacyPaths& paths,
    FileManager& fileManager)
{
    const std::scoped_lock lock(UploadFileLock::shared());
    const auto url = file(paths);
    auto rows = UploadQueue::load(url, fileManager);
    const auto row = std::find_if(rows.begin(), rows.end(), [id](const UploadJob& job) { return job.id == id; });
    // An equal key, including none against none, skips the write.
    if (row == rows.end() || row->uploadKey == key)
        return;
    row->uploadKey = key;
    UploadQueue::saveOrLog(rows, url, fileManager);
}

bool UploadDesk::followMoves(const std::vector<TakeLayout::Move>& moves, const LegacyPaths& paths, FileManager& fileManager)
{
    const std::scoped_lock lock(UploadFileLock::shared());
    const auto url = file(paths);
    const auto rows = UploadQueue::load(url, fileManager);
    // The transformed rows go into a second list, so comparing it with the loaded one tells
    // whether any row changed and whether a write is needed.
    const auto moved = UploadQueue::followMoves(rows, moves);
    if (moved == rows)
        return false;
    UploadQueue::saveOrLog(moved, url, fileManager);
    return true;
}

void UploadDesk::retitle(std::string_view path, std::string_view title, const LegacyPaths& paths, FileManager& fileManager)
{
    const std::scoped_lock lock(UploadFileLock::shared());
    const auto url = file(paths);
    UploadQueue::saveOrLog(UploadQueue::retitle(UploadQueue::load(url, fileManager), path, title), url, fileManager);
}

// The result has three outcomes, so a caller can tell a stored false from a choice that was never
// made.
std::optional<bool> UploadDesk::storedAutoUpload(const LegacyPaths& paths, const FileManager& fileManager)
{
    const auto settings = JSONFile::load(paths.settingsFile(), fileManager);
    if (!settings.isValue() || !settings.value.is_object())
        return std::nullopt;
    const auto found = settings.value.find("auto_upload");
    // The type is checked first because get<bool>() throws on a JSON value of another type.
    if (found == settings.value.end() || !found->is_boolean())
        return std::nullopt;
    return found->get<bool>();
}

std::optional<std::string> UploadDesk::saveAutoUpload(bool enabled, const LegacyPaths& paths, FileManager& fileManager)
{
    return saveAutoUpload(enabled, paths, fileManager, Keychain::standard());
}

std::optional<std::string> UploadDesk::saveAutoUpload(bool enabled, const LegacyPaths& paths, FileManager& fileManager,
    Keychain& keychain)
{
    // UserError is caught ahead of the general handler so that its own message is shown; other
    // exceptions are put into words by StoredFile.
    try {
        (void)LibraryDesk::editSettings(paths, fileManager, keychain, [&](nlohmann::json& settings) {
            // The tests run in this order because get_ref throws on a value that is not a string.
            // A folder that already holds text is left alone, so changing the upload choice does
            // not move the library.
            const auto folder = settings.find("folder");
            if (folder == settings.end() || !folder->is_string() || isBlank(folder->get_ref<const std::string&>()))
                settings["folder"] = paths.dotOstrel().string();
            settings["auto_upload"] = enabled;
        });
    } catch (const UserError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return StoredFile::failure(error);
    }
    return std::nullopt;
}

} // namespace ostrel
