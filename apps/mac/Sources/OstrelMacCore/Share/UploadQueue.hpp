// The durable upload queue: the rows of upload-queue.json and the rules over them. Every edit
// takes a list and answers a new list of the same length and order (rows it does not match are
// copied unchanged); nothing is held between calls and no edit removes a row. The rules decide
// when a row runs (retry delay, due row, soonest retry), what the user reads for a row, and which
// rows the library shows for a take.
//
// The file is one compact JSON array, one object per row in queue order; an absent optional field
// has no key (never null), "pendingEmails" is written only when it holds an entry, and numbers
// keep their types (attempts and durationSeconds as integers, progress and nextAttemptUnix as
// numbers). Callers hold UploadFileLock from load to save when they change the file; these
// operations take no lock, except that enqueue() touches two gates when it reopens a revoked row.
//
// Account match: a given account and a row's account match when either, trimmed, is empty, or
// they compare equal ignoring letter case and diacritics, in no locale. Pure and any thread, but
// read(), load() and save(), which touch the file.
#pragma once

#include "Share/UploadJob.hpp"
#include "Takes/TakeLayout.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

namespace UploadQueue {

using Jobs = std::vector<UploadJob>;
using TimePoint = std::chrono::system_clock::time_point;

inline constexpr std::string_view damagedQueue = "upload-queue.json is damaged and was not replaced";
inline constexpr std::string_view emptyQueue = "upload-queue.json is empty and was not replaced";

struct QueueFile {
    enum class Kind { missing, value, damaged };
    Kind kind = Kind::missing;
    Jobs jobs;
    // damagedQueue or emptyQueue when damaged, or StoredFile's sentence for a file too large or
    // not a plain file.
    std::optional<std::string> problem;
    // The library's note when damaged (damagedNote()).
    std::string note;
};

// Tells a missing file from a damaged one: unreadable, too large, not a plain file, empty, not
// JSON, not an array, or any row that does not decode (no id, path or title, a value of the wrong
// type such as a fractional durationSeconds). Keys that are not fields are ignored; null reads as
// absent. Never throws.
[[nodiscard]] QueueFile read(const std::filesystem::path& url, const FileManager& fileManager);
// What the library says of a damaged queue: `sentence` (the file, its folder and what is wrong
// with it) and what still works.
[[nodiscard]] std::string damagedNote(std::string_view sentence);
// The rows; a missing or damaged file reads as an empty queue. Never throws.
[[nodiscard]] Jobs load(const std::filesystem::path& url, const FileManager& fileManager);
// Creates the folder and replaces the file atomically. A damaged file is never replaced: then it
// throws ShareError damagedQueue (or emptyQueue) and writes nothing. Throws the file system's
// error otherwise, and the encoder's for text that is not UTF-8.
void save(const Jobs& jobs, const std::filesystem::path& url, FileManager& fileManager);
// save() for the steps that go on when the file cannot be written: the file keeps its rows as they
// were, and the failure is logged. Never throws.
void saveOrLog(const Jobs& jobs, const std::filesystem::path& url, FileManager& fileManager);

struct Enqueued {
    Jobs jobs;
    UploadJob job; // the row that stands for the request
};
// Reuses the take's linked row (answered unchanged), else reopens its open row (queued,
// uploading, failed, revoked) with the new title, duration and recipient rules, else appends a
// new queued row with `id`. `base` and `account` of a new row are kept exactly as passed.
[[nodiscard]] Enqueued enqueue(const Jobs& jobs, std::string_view path, std::string_view title,
    std::optional<std::int64_t> durationSeconds, std::string_view id, const std::optional<std::string>& base,
    bool manual, const std::optional<std::string>& account, const std::optional<std::string>& email);

// Every row with the id becomes "uploading" with no error and progress 0.05.
[[nodiscard]] Jobs begin(const Jobs& jobs, std::string_view id);
// The fraction clamped to 0…1, on "uploading" rows only.
[[nodiscard]] Jobs setProgress(const Jobs& jobs, std::string_view id, double fraction);
// Counts an attempt and makes the row "failed" with the error (untrimmed) and its retry time
// `now` plus delaySeconds of the new count; a "cancelled" row is left alone.
[[nodiscard]] Jobs fail(const Jobs& jobs, std::string_view id, std::string_view error, TimePoint now);
// A row with a link becomes "done" (progress 1, no retry time); a queued, uploading or failed row
// without one becomes "cancelled"; others are left alone.
[[nodiscard]] Jobs cancel(const Jobs& jobs, std::string_view id);
// "done" with the trimmed link and the trimmed error (none when blank); a blank link changes nothing.
[[nodiscard]] Jobs replaceLink(const Jobs& jobs, std::string_view id, std::string_view link,
    const std::optional<std::string>& error);
// "revoked" without its link, progress 0.
[[nodiscard]] Jobs revokeLink(const Jobs& jobs, std::string_view id);
[[nodiscard]] Jobs noteRevokeFailure(const Jobs& jobs, std::string_view id, std::string_view error);
// Every row of the path that is not "cancelled" takes the trimmed title; a blank title changes nothing.
[[nodiscard]] Jobs retitle(const Jobs& jobs, std::string_view path, std::string_view title);
// Rows follow the moves whose status is "moved" and whose from and to are non-empty and differ.
[[nodiscard]] Jobs followMoves(const Jobs& jobs, const std::vector<TakeLayout::Move>& moves);
// Rows whose account matches `from` (trimmed, case and diacritics ignored) take `to` trimmed and
// lower-cased; nothing when either is empty.
[[nodiscard]] Jobs claimAccount(const Jobs& jobs, std::string_view from, std::string_view to);

// The stored link of the first row of the path that is not "cancelled", has a non-empty link,
// matches the account, and whose base is absent, empty or normalises to the given base.
[[nodiscard]] std::optional<std::string> existingLink(const Jobs& jobs, std::string_view path,
    std::string_view base, const std::optional<std::string>& account);
// Both answer the account match between the job and the account.
[[nodiscard]] bool reusable(const UploadJob& job, const std::optional<std::string>& account);
[[nodiscard]] bool accountAllows(const UploadJob& job, const std::optional<std::string>& account);
// Makes `incoming` (trimmed; nothing for a blank one) the recipient; the previous one waits in
// `pending`, and no recipient is listed twice (letter case ignored).
void mergeManualRecipient(std::optional<std::string>& email, std::vector<std::string>& pending,
    const std::optional<std::string>& incoming);

// The retry delay after `failures` failures: 2, 4, 8, 16, 32 seconds, then 60.
[[nodiscard]] double delaySeconds(std::int64_t failures);

struct Due {
    Jobs jobs;     // the queue with leftover "uploading" rows and due "failed" rows made "queued"
    UploadJob job; // the first queued row that `automatic` or its own `manual` flag allows
};
// Rows of the account only. None when no row is due; the changes are then dropped.
[[nodiscard]] std::optional<Due> nextDue(const Jobs& jobs, TimePoint now, bool automatic,
    const std::optional<std::string>& account);
// Seconds until the earliest future retry of an eligible failed row of the account; none when
// there is none.
[[nodiscard]] std::optional<double> soonestRetry(const Jobs& jobs, TimePoint now, bool automatic, bool enabled,
    const std::optional<std::string>& account);
// Signed in, and the stored choice is on or absent.
[[nodiscard]] bool autoUploadEnabled(bool signedIn, std::optional<bool> stored);

// The row's one-line status ("Waiting to upload", "Uploading 15%", "Shared <link>", …).
[[nodiscard]] std::string statusLine(const UploadJob& job);
// Whether that status tells of a share that holds with nothing wrong ("Shared …").
[[nodiscard]] bool statusIsDone(const UploadJob& job);
// The rows of the take that are not "cancelled" and match the account and the base, in order.
[[nodiscard]] Jobs shown(std::string_view path, std::string_view base, const std::optional<std::string>& account,
    const Jobs& jobs);

// The base trimmed, with every trailing "/" removed.
[[nodiscard]] std::string normalizedBase(std::string_view base);
// Seconds since 1970 of a time point.
[[nodiscard]] double unixSeconds(TimePoint time);

} // namespace UploadQueue
} // namespace ostrel
