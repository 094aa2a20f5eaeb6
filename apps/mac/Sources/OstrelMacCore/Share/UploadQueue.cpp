/*
 * Reads and writes the upload queue file and computes each change to its rows. The changing
 * operations take a list and return an altered copy, so nothing lasts until the caller passes the
 * result to `save`. A typical change runs `load`, one or more operations, then `save`; no lock is
 * taken here, so the caller must hold UploadFileLock across the whole sequence. A row usually goes
 * from `enqueue` through `nextDue` and `begin` to a link or to `fail`, whose retry time `nextDue`
 * and `soonestRetry` read later. Besides the list, `enqueue` and `nextDue` also consult or clear
 * the process-wide gates.
 */
#include "Share/UploadQueue.hpp"

#include "Share/ShareError.hpp"
#include "Share/UploadGates.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Log.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"
#include "Support/TextMatch.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel {

namespace {

// Thrown by the row decoders and caught in `read`, where one such row makes the whole file count
// as damaged.
struct Undecodable {};

// The states in which `enqueue` takes a row up again instead of appending one. "done" and
// "cancelled" are not among them, so a new share after a cancel gets a fresh row.
bool isOpenState(std::string_view state)
{
    return state == "queued" || state == "uploading" || state == "failed" || state == "revoked";
}

// Turns blank text into no value, so later tests need only ask whether there is one. `replaceLink`
// uses it for its error text as well.
std::optional<std::string> trimmedRecipient(const std::optional<std::string>& text)
{
    if (!text || isBlank(*text))
        return std::nullopt;
    return trimmed(*text);
}

// A blank account on either side matches, so a row stored without an account is open to every
// account. Two rows can therefore both match one account without matching each other.
bool accountMatches(const std::optional<std::string>& given, const std::optional<std::string>& rowAccount)
{
    const auto lhs = given ? trimmed(*given) : std::string();
    const auto rhs = rowAccount ? trimmed(*rowAccount) : std::string();
    if (lhs.empty() || rhs.empty())
        return true;
    return equalIgnoringCaseAndMarks(lhs, rhs);
}

// The base match of enqueue: blank on either side matches; otherwise the normalised forms agree.
bool sameBase(const std::optional<std::string>& given, const std::optional<std::string>& rowBase)
{
    const auto lhs = given ? trimmed(*given) : std::string();
    const auto rhs = rowBase ? trimmed(*rowBase) : std::string();
    if (lhs.empty() || rhs.empty())
        return true;
    return UploadQueue::normalizedBase(lhs) == UploadQueue::normalizedBase(rhs);
}

bool hasLink(const UploadJob& job)
{
    return job.shareLink && !job.shareLink->empty();
}

// A present member that is neither absent nor null.
const nlohmann::json* present(const nlohmann::json& row, std::string_view key)
{
    const auto* value = member(row, key);
    return value && !value->is_null() ? value : nullptr;
}

// The three required members are read with this; null counts as missing and fails the row. The
// optional readers below take null as absent but still reject a wrong type, so a damaged value is
// not silently replaced by a default.
std::string requiredText(const nlohmann::json& row, std::string_view key)
{
    const auto* value = present(row, key);
    if (!value || !value->is_string())
        throw Undecodable {};
    return value->get<std::string>();
}

std::optional<std::string> optionalText(const nlohmann::json& row, std::string_view key)
{
    const auto* value = present(row, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw Undecodable {};
    return value->get<std::string>();
}

std::optional<std::int64_t> optionalInteger(const nlohmann::json& row, std::string_view key)
{
    const auto* value = present(row, key);
    if (!value)
        return std::nullopt;
    const auto number = signedInteger(value);
    if (!number)
        throw Undecodable {};
    return number;
}

std::optional<double> optionalNumber(const nlohmann::json& row, std::string_view key)
{
    const auto* value = present(row, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        throw Undecodable {};
    return value->get<double>();
}

// Builds a row from its JSON object or throws Undecodable. Missing optional members get the
// defaults of a new row: "queued", 0 attempts, progress 0, not manual. Members it does not know
// are skipped, and since `encodeRow` writes known ones only, they vanish at the next save. A new
// field must be added to both functions.
UploadJob decodeRow(const nlohmann::json& row)
{
    if (!row.is_object())
        throw Undecodable {};
    UploadJob job;
    job.id = requiredText(row, "id");
    job.path = requiredText(row, "path");
    job.title = requiredText(row, "title");
    job.durationSeconds = optionalInteger(row, "durationSeconds");
    job.state = optionalText(row, "state").value_or("queued");
    job.attempts = optionalInteger(row, "attempts").value_or(0);
    job.shareLink = optionalText(row, "shareLink");
    job.lastError = optionalText(row, "lastError");
    job.progress = optionalNumber(row, "progress").value_or(0);
    job.nextAttemptUnix = optionalNumber(row, "nextAttemptUnix");
    job.videoId = optionalText(row, "videoId");
    job.base = optionalText(row, "base");
    if (const auto* manual = present(row, "manual")) {
        if (!manual->is_boolean())
            throw Undecodable {};
        job.manual = manual->get<bool>();
    }
    job.account = optionalText(row, "account");
    job.email = optionalText(row, "email");
    job.uploadKey = optionalText(row, "uploadKey");
    if (const auto* pending = present(row, "pendingEmails")) {
        if (!pending->is_array())
            throw Undecodable {};
        for (const auto& entry : *pending) {
            if (!entry.is_string())
                throw Undecodable {};
            job.pendingEmails.push_back(entry.get<std::string>());
        }
    }
    return job;
}

// The counterpart of `decodeRow`: values that are not set, and an empty pending list, are left out
// of the object and read back as the same unset or empty values.
nlohmann::json encodeRow(const UploadJob& job)
{
    nlohmann::json row = {
        {"id", job.id}, {"path", job.path}, {"title", job.title}, {"state", job.state},
        {"attempts", job.attempts}, {"progress", job.progress}, {"manual", job.manual},
    };
    auto put = [&row](const char* key, const auto& value) {
        if (value)
            row[key] = *value;
    };
    put("durationSeconds", job.durationSeconds);
    put("shareLink", job.shareLink);
    put("lastError", job.lastError);
    put("nextAttemptUnix", job.nextAttemptUnix);
    put("videoId", job.videoId);
    put("base", job.base);
    put("account", job.account);
    put("email", job.email);
    put("uploadKey", job.uploadKey);
    if (!job.pendingEmails.empty())
        row["pendingEmails"] = job.pendingEmails;
    return row;
}

// Applies the change to every row with the id, in a copy. An id that is not in the list gives back
// an equal list, so callers get no sign that nothing was found.
template<typename Change>
UploadQueue::Jobs each(const UploadQueue::Jobs& jobs, std::string_view id, Change change)
{
    auto changed = jobs;
    for (auto& job : changed) {
        if (job.id == id)
            change(job);
    }
    return changed;
}

bool lowerEqual(std::string_view lhs, std::string_view rhs)
{
    return lowercased(lhs) == lowercased(rhs);
}

} // namespace

// Trims and drops all trailing slashes, so " host// " and "host" compare equal. Letter case is
// kept, and a text of slashes alone becomes empty.
std::string UploadQueue::normalizedBase(std::string_view base)
{
    auto text = trimmed(base);
    while (text.ends_with('/'))
        text.pop_back();
    return text;
}

double UploadQueue::unixSeconds(TimePoint time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

// Loads the file and tells three outcomes apart: no file (the default QueueFile), a damaged one,
// and a readable list. Jobs are filled only for the last, so `load` returns an empty list for the
// other two; a caller that must know why it is empty has to use `read`.
UploadQueue::QueueFile UploadQueue::read(const std::filesystem::path& url, const FileManager& fileManager)
{
    QueueFile file;
    if (!fileManager.exists(url))
        return file;
    // Damage is assumed up front and withdrawn only at the end, so each early return below reports
    // it. `problem` is thus set whenever the kind is damaged, which `save` relies on when it
    // dereferences it.
    file.kind = QueueFile::Kind::damaged;
    file.problem = std::string(damagedQueue);
    file.note = damagedNote(StoredFile::damaged(url));
    StoredFile stored = StoredFile::read(url, fileManager);
    // These two kinds bring a sentence of their own, which replaces the general one in both texts.
    if (stored.kind == StoredFile::Kind::tooLarge || stored.kind == StoredFile::Kind::notPlainFile) {
        file.problem = stored.refusal(url);
        file.note = damagedNote(*file.problem);
    }
    if (!stored.isText())
        return file;
    const std::string& text = stored.bytes;
    // A file with nothing but blanks is damage too, not an empty queue; an empty queue is stored
    // as "[]".
    if (isBlank(text)) {
        file.problem = std::string(emptyQueue);
        return file;
    }
    const auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || !value.is_array())
        return file;
    try {
        for (const auto& row : value)
            file.jobs.push_back(decodeRow(row));
    } catch (const Undecodable&) {
        // Rows decoded before the bad one are dropped as well. A partial list handed out as the
        // queue would lose the remaining rows once it was saved.
        file.jobs.clear();
        return file;
    }
    file.kind = QueueFile::Kind::value;
    file.problem.reset();
    file.note.clear();
    return file;
}

std::string UploadQueue::damagedNote(std::string_view sentence)
{
    return std::string(sentence)
        + ". Sharing and uploads wait until it is mended or moved aside; recording and the library work as usual.";
}

UploadQueue::Jobs UploadQueue::load(const std::filesystem::path& url, const FileManager& fileManager)
{
    return read(url, fileManager).jobs;
}

// Replaces the whole file with the given rows. Throws when the file on disk is damaged or cannot
// be written; use `saveOrLog` where a failed save must not stop the work.
void UploadQueue::save(const Jobs& jobs, const std::filesystem::path& url, FileManager& fileManager)
{
    fileManager.createDirectories(url.parent_path());
    // The file is read again just before writing, because `load` hides damage behind an empty
    // list: without this check, a load and save over a damaged file would wipe the rows a person
    // might still mend.
    if (const auto current = read(url, fileManager); current.kind == QueueFile::Kind::damaged)
        throw ShareError(*current.problem);
    auto rows = nlohmann::json::array();
    for (const auto& job : jobs)
        rows.push_back(encodeRow(job));
    // The text is complete before the write starts; `dump` throws on text that is not valid UTF-8,
    // and the file then stays as it was.
    AtomicFile::write(url, rows.dump(), fileManager);
}

void UploadQueue::saveOrLog(const Jobs& jobs, const std::filesystem::path& url, FileManager& fileManager)
{
    try {
        save(jobs, url, fileManager);
    } catch (const std::exception& error) {
        Log::failure("could not save the upload queue " + url.string(), error);
    }
}

// Finds or makes the row for a share and returns it with the new list. A row that already has a
// link wins, then an open row of the same take, base and account; only when neither exists is one
// appended. The given id is used for an appended row alone, so callers must go on with the id of
// the returned row.
UploadQueue::Enqueued UploadQueue::enqueue(const Jobs& jobs, std::string_view path, std::string_view title,
    std::optional<std::int64_t> durationSeconds, std::string_view id, const std::optional<std::string>& base,
    bool manual, const std::optional<std::string>& account, const std::optional<std::string>& email)
{
    const auto recipient = trimmedRecipient(email);
    // This pass covers the whole list before an open row is touched, so a linked row further down
    // still prevents a second upload. The list comes back unchanged, and the recipient asked for
    // is not recorded: mailing an existing link is up to the caller.
    for (const auto& job : jobs) {
        if (job.path == path && job.state != "cancelled" && job.shareLink && sameBase(base, job.base)
            && accountMatches(account, job.account))
            return {jobs, job};
    }
    auto changed = jobs;
    for (auto& job : changed) {
        if (job.path != path || !sameBase(base, job.base) || !accountMatches(account, job.account)
            || !isOpenState(job.state))
            continue;
        const bool wasRevoked = job.state == "revoked";
        // `attempts` and the old retry time stay. The time no longer matters, since `nextDue`
        // checks it for "failed" rows only, but the count does: a row that had failed 3 times
        // waits 16 seconds after its next failure, not 2.
        if (job.state == "failed" || wasRevoked) {
            job.state = "queued";
            job.lastError.reset();
        }
        job.title = std::string(title);
        job.durationSeconds = durationSeconds;
        if (base)
            job.base = *base;
        // A user's request makes the row manual for good and may replace its account; an automatic
        // one only fills in an account or recipient that is missing.
        if (manual) {
            job.manual = true;
            if (account && !account->empty())
                job.account = *account;
        }
        if (!job.account)
            job.account = account;
        if (!manual) {
            // The row keeps its id, and the gates are keyed by id. Marks left from before the
            // revoke would stop the new share or make its recipient look already mailed, so they
            // go, along with the recipients of the old link.
            if (!job.email)
                job.email = recipient;
        } else if (wasRevoked) {
            UploadCancelGate::shared().clear(job.id);
            UploadEmailGate::shared().clear(job.id);
            job.email = recipient;
            job.pendingEmails.clear();
        } else {
            mergeManualRecipient(job.email, job.pendingEmails, recipient);
        }
        const auto row = job;
        return {std::move(changed), row};
    }
    UploadJob job;
    job.id = std::string(id);
    job.path = std::string(path);
    job.title = std::string(title);
    job.durationSeconds = durationSeconds;
    job.base = base;
    job.manual = manual;
    job.account = account;
    job.email = recipient;
    changed.push_back(job);
    return {std::move(changed), std::move(job)};
}

// Starts a run of the row. The progress of 0.05 makes `statusLine` read "Uploading 5%" from the
// outset.
UploadQueue::Jobs UploadQueue::begin(const Jobs& jobs, std::string_view id)
{
    return each(jobs, id, [](UploadJob& job) {
        job.state = "uploading";
        job.lastError.reset();
        job.progress = 0.05;
    });
}

// Changes only a row that is still "uploading", so a late report cannot alter the progress of one
// that was cancelled, failed or finished meanwhile.
UploadQueue::Jobs UploadQueue::setProgress(const Jobs& jobs, std::string_view id, double fraction)
{
    const double clamped = fraction <= 0 ? 0 : std::min(fraction, 1.0);
    return each(jobs, id, [clamped](UploadJob& job) {
        if (job.state == "uploading")
            job.progress = clamped;
    });
}

// Counts the failure and sets the time of the next try. A cancelled row is left alone, so an
// upload that breaks off because of the cancel does not come back as a retry.
UploadQueue::Jobs UploadQueue::fail(const Jobs& jobs, std::string_view id, std::string_view error, TimePoint now)
{
    return each(jobs, id, [&](UploadJob& job) {
        if (job.state == "cancelled")
            return;
        // Only a hand-edited file can hold the largest count; it stays there instead of overflowing.
        if (job.attempts < std::numeric_limits<std::int64_t>::max())
            ++job.attempts;
        job.state = "failed";
        job.lastError = std::string(error);
        job.progress = 0;
        // Uses the count just raised: the first failure waits 2 seconds, the second 4.
        job.nextAttemptUnix = unixSeconds(now) + delaySeconds(job.attempts);
    });
}

// A row that already has a link becomes "done" instead, because the video is online and hiding the
// row would hide its link. Without a link only waiting, running and failed rows change; "done" and
// "revoked" stay.
UploadQueue::Jobs UploadQueue::cancel(const Jobs& jobs, std::string_view id)
{
    return each(jobs, id, [](UploadJob& job) {
        if (hasLink(job)) {
            job.state = "done";
            job.progress = 1;
            job.nextAttemptUnix.reset();
            return;
        }
        if (job.state == "queued" || job.state == "uploading" || job.state == "failed")
            job.state = "cancelled";
    });
}

// Finishes the row with the link, whatever state it was in, "cancelled" included; callers that
// must respect a cancel have to check first. A blank link changes nothing. An error given here
// marks a share that succeeded with something left to report, such as a mail that failed.
UploadQueue::Jobs UploadQueue::replaceLink(const Jobs& jobs, std::string_view id, std::string_view link,
    const std::optional<std::string>& error)
{
    const auto newLink = trimmed(link);
    if (newLink.empty())
        return jobs;
    const auto newError = trimmedRecipient(error);
    return each(jobs, id, [&](UploadJob& job) {
        job.state = "done";
        job.shareLink = newLink;
        job.lastError = newError;
        job.progress = 1;
        job.nextAttemptUnix.reset();
    });
}

// The link has to go together with the state: `enqueue` returns a row that has one before it looks
// at states, so a link left behind would be handed out again. The video id stays on the row.
UploadQueue::Jobs UploadQueue::revokeLink(const Jobs& jobs, std::string_view id)
{
    return each(jobs, id, [](UploadJob& job) {
        job.state = "revoked";
        job.shareLink.reset();
        job.progress = 0;
    });
}

// State and link stay as they are, so a "done" row now reads "Still shared", followed by its link
// and this error.
UploadQueue::Jobs UploadQueue::noteRevokeFailure(const Jobs& jobs, std::string_view id, std::string_view error)
{
    return each(jobs, id, [error](UploadJob& job) { job.lastError = std::string(error); });
}

UploadQueue::Jobs UploadQueue::retitle(const Jobs& jobs, std::string_view path, std::string_view title)
{
    const auto newTitle = trimmed(title);
    if (newTitle.empty())
        return jobs;
    auto changed = jobs;
    for (auto& job : changed) {
        if (job.path == path && job.state != "cancelled")
            job.title = newTitle;
    }
    return changed;
}

// Rewrites paths after takes were moved on disk, since rows are matched by exact path and would
// otherwise lose their take. Only moves that took place, with two different non-empty ends, are
// passed to the mapping.
UploadQueue::Jobs UploadQueue::followMoves(const Jobs& jobs, const std::vector<TakeLayout::Move>& moves)
{
    std::vector<TakeLayout::MovePair> pairs;
    for (const auto& move : moves) {
        if (move.status == "moved" && !move.from.empty() && !move.to.empty() && move.from != move.to)
            pairs.emplace_back(move.from, move.to);
    }
    if (pairs.empty())
        return jobs;
    auto changed = jobs;
    for (auto& job : changed)
        job.path = TakeLayout::map(job.path, pairs);
    return changed;
}

// Moves rows from one account key to another, stored trimmed and in lower case. Rows without an
// account stay so, as they match both keys anyway.
UploadQueue::Jobs UploadQueue::claimAccount(const Jobs& jobs, std::string_view from, std::string_view to)
{
    const auto oldAccount = trimmed(from);
    const auto newAccount = lowercased(trimmed(to));
    if (oldAccount.empty() || newAccount.empty())
        return jobs;
    auto changed = jobs;
    for (auto& job : changed) {
        if (!job.account)
            continue;
        const auto current = trimmed(*job.account);
        if (!current.empty() && equalIgnoringCaseAndMarks(current, oldAccount))
            job.account = newAccount;
    }
    return changed;
}

// Returns the first link in list order. A row without a base matches any base, but a blank `base`
// argument matches only rows whose own base is blank once normalised, which is stricter than
// `sameBase`.
std::optional<std::string> UploadQueue::existingLink(const Jobs& jobs, std::string_view path, std::string_view base,
    const std::optional<std::string>& account)
{
    const auto wanted = normalizedBase(base);
    for (const auto& job : jobs) {
        if (job.path != path || job.state == "cancelled" || !hasLink(job) || !accountMatches(account, job.account))
            continue;
        if (!job.base || job.base->empty() || normalizedBase(*job.base) == wanted)
            return job.shareLink;
    }
    return std::nullopt;
}

bool UploadQueue::reusable(const UploadJob& job, const std::optional<std::string>& account)
{
    return accountMatches(account, job.account);
}

bool UploadQueue::accountAllows(const UploadJob& job, const std::optional<std::string>& account)
{
    return accountMatches(account, job.account);
}

// Puts the new recipient in front and moves the former one to the pending list, so that nobody
// already promised the link is dropped. With email a, pending [b] and incoming b, pending first
// becomes [b, a], then b is taken out: the result is email b, pending [a]. A blank newcomer
// changes nothing.
void UploadQueue::mergeManualRecipient(std::optional<std::string>& email, std::vector<std::string>& pending,
    const std::optional<std::string>& incoming)
{
    const auto newRecipient = trimmedRecipient(incoming);
    if (!newRecipient)
        return;
    const auto current = email ? trimmed(*email) : std::string();
    if (!current.empty() && !lowerEqual(current, *newRecipient)
        && std::none_of(pending.begin(), pending.end(), [&](const std::string& entry) { return lowerEqual(entry, current); }))
        pending.push_back(current);
    std::erase_if(pending, [&](const std::string& entry) { return lowerEqual(entry, *newRecipient); });
    email = *newRecipient;
}

// Doubles from 2 seconds: 2, 4, 8, 16, 32, then 60, as 64 is cut to the limit. Clamping the
// exponent first keeps the cast to int in range for huge counts.
double UploadQueue::delaySeconds(std::int64_t failures)
{
    const auto exponent = std::clamp<std::int64_t>(failures, 1, 6);
    return std::min(std::ldexp(1.0, static_cast<int>(exponent)), 60.0);
}

// Picks the next row to run and returns it with the list in which stale and retryable rows are
// queued again. The caller must save that list, not its own, for those changes to last. With
// nothing to run the copy is dropped, and the stored rows keep their old states.
std::optional<UploadQueue::Due> UploadQueue::nextDue(const Jobs& jobs, TimePoint now, bool automatic,
    const std::optional<std::string>& account)
{
    const double nowSeconds = unixSeconds(now);
    auto copy = jobs;
    for (auto& job : copy) {
        // An "uploading" row outside the direct gate is taken for the remains of an interrupted
        // run. Calling this while the queue itself is still running such a row would therefore
        // hand it out a second time.
        if (job.state == "uploading" && (job.id.empty() || !UploadDirectGate::shared().contains(job.id))) {
            job.state = "queued";
            job.progress = 0;
        }
        // A failed row without a retry time is not picked up here; it waits until `enqueue` queues
        // it again.
        if (job.state == "failed" && job.nextAttemptUnix && nowSeconds >= *job.nextAttemptUnix) {
            job.state = "queued";
            job.lastError.reset();
        }
    }
    // The first match in list order wins, not the one whose retry time came first. Without
    // `automatic`, only rows the user asked for qualify.
    for (const auto& job : copy) {
        if (job.state == "queued" && (automatic || job.manual) && accountMatches(account, job.account)) {
            auto due = job;
            return Due {std::move(copy), std::move(due)};
        }
    }
    return std::nullopt;
}

// Gives the seconds to wait, not a point in time: at 1000, rows due at 1008 and 1002 give 2. Rows
// whose time has come, to the exact second, are skipped because `nextDue` takes them at once. No
// value means no retry is worth a timer.
std::optional<double> UploadQueue::soonestRetry(const Jobs& jobs, TimePoint now, bool automatic, bool enabled,
    const std::optional<std::string>& account)
{
    const double nowSeconds = unixSeconds(now);
    std::optional<double> soonest;
    for (const auto& job : jobs) {
        if (job.state != "failed" || !job.nextAttemptUnix || *job.nextAttemptUnix <= nowSeconds
            || !accountMatches(account, job.account))
            continue;
        // Manual rows are eligible in both modes; the others need an automatic run with automatic
        // upload switched on.
        const bool eligible = automatic ? (enabled || job.manual) : job.manual;
        if (!eligible)
            continue;
        const double wait = *job.nextAttemptUnix - nowSeconds;
        soonest = soonest ? std::min(*soonest, wait) : wait;
    }
    return soonest;
}

// A choice never stored counts as on, but signed out is off whatever was stored.
bool UploadQueue::autoUploadEnabled(bool signedIn, std::optional<bool> stored)
{
    return signedIn && stored.value_or(true);
}

// A failed row that has a link still counts as shared: the video is online and only something
// after the upload, such as a mail, is outstanding.
static bool isShareState(const UploadJob& job)
{
    return job.state == "done" || (job.state == "failed" && !job.shareLink.value_or(std::string()).empty());
}

bool UploadQueue::statusIsDone(const UploadJob& job)
{
    return isShareState(job) && (!job.lastError || trimmed(*job.lastError).empty());
}

// Makes the sentence shown for a row. A state it does not know is returned as its raw text.
std::string UploadQueue::statusLine(const UploadJob& job)
{
    const auto error = job.lastError ? trimmed(*job.lastError) : std::string();
    const auto link = job.shareLink.value_or(std::string());
    if (job.state == "queued")
        return "Waiting to upload";
    if (job.state == "uploading") {
        // Clamped again because the value may come straight from the file, where it is not
        // checked; 0.456 gives "Uploading 46%".
        const double fraction = job.progress <= 0 ? 0 : std::min(job.progress, 1.0);
        return "Uploading " + std::to_string(static_cast<long long>(std::round(fraction * 100))) + "%";
    }
    // Must come before the plain "failed" test below, or a row with a working link would read
    // "Upload failed".
    if (isShareState(job)) {
        if (statusIsDone(job))
            return link.empty() ? "Shared" : "Shared " + link;
        return link.empty() ? "Still shared. " + error : "Still shared " + link + ". " + error;
    }
    if (job.state == "failed")
        return error.empty() ? "Upload failed. Retrying." : "Upload failed. " + error;
    if (job.state == "cancelled")
        return "Upload cancelled";
    if (job.state == "revoked")
        return "Link revoked";
    return job.state;
}

// Copies the rows of one take for display, in list order and without cancelled ones. A blank
// account or base, on either side, matches here as it does in `enqueue`.
UploadQueue::Jobs UploadQueue::shown(std::string_view path, std::string_view base,
    const std::optional<std::string>& account, const Jobs& jobs)
{
    Jobs rows;
    for (const auto& job : jobs) {
        if (job.path == path && job.state != "cancelled" && accountMatches(account, job.account)
            && sameBase(std::string(base), job.base))
            rows.push_back(job);
    }
    return rows;
}

} // namespace ostrel
