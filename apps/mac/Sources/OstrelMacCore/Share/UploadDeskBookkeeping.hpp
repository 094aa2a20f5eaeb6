// The upload queue's bookkeeping over upload-queue.json and the "auto_upload" key of settings.json:
// finding a take's rows, claiming a row for a manual share, the cancellation test, the recipients
// a row still owes, following moved and retitled takes, queuing a recording, and the automatic-
// upload choice. Each operation reads the file, applies one rule, writes the whole file back where
// it says so, and returns; nothing is held between calls.
//
// A take's rows are found by exact path, by account (a blank side matches, else equal ignoring
// case and diacritics) and by base (a row without base matches, else the normalised bases agree,
// also when the given one is blank). Writers hold UploadFileLock from load to save and ignore a
// failed save (the file keeps its content; a damaged file is never replaced), except
// enqueueRecording, which hands the failure to its caller. The readers marked "no lock" may be
// called while the lock is held. Every operation blocks on file work in the calling thread.
#pragma once

#include "Share/UploadJob.hpp"
#include "Takes/TakeLayout.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
class Keychain;
struct LegacyPaths;

namespace UploadDesk {

// <home>/.ostrel/upload-queue.json
[[nodiscard]] std::filesystem::path file(const LegacyPaths& paths);
// Trimmed, then every trailing "/" removed; letter case and inner slashes kept.
[[nodiscard]] std::string normalizeBase(std::string_view base);

// No lock. The untrimmed video id of the first row of the take that is not "cancelled" and has one.
[[nodiscard]] std::optional<std::string> existingVideoID(std::string_view path, std::string_view base,
    const LegacyPaths& paths, const std::optional<std::string>& account, const FileManager& fileManager);

// Adds or reuses the row of a recording (UploadQueue::enqueue with the base normalised) and saves.
// Throws the save's error (ShareError for a damaged queue, or the file system's).
UploadJob enqueueRecording(const std::filesystem::path& path, const LegacyPaths& paths, std::string_view title,
    std::optional<std::int64_t> durationSeconds, std::string_view base, bool manual,
    const std::optional<std::string>& account, const std::optional<std::string>& email, FileManager& fileManager,
    std::string_view id);

// Puts the row back for a manual share: manual, the recipient merged in (a revoked row starts its
// recipients and gates afresh), and a failed or revoked row "queued" again without error, progress
// or retry time. Nothing for an unknown id. The caller holds UploadFileLock.
void claimInFlightUnlocked(std::string_view id, const std::optional<std::string>& email, const LegacyPaths& paths,
    FileManager& fileManager);

// True when the cancel gate holds the id (the file is then not read), else whether the row is
// "cancelled" (read under the lock).
[[nodiscard]] bool shareWasCancelled(std::string_view id, const std::filesystem::path& url, const FileManager& fileManager);
// No lock. The recipient to mail now: the file's `email` of the row, else the job's own; trimmed,
// none when blank.
[[nodiscard]] std::optional<std::string> freshEmail(const UploadJob& job, const std::filesystem::path& url,
    const FileManager& fileManager);
// The row's `email` becomes the first recipient and `pendingEmails` the others.
void keepOwed(std::string_view id, const std::vector<std::string>& recipients, const LegacyPaths& paths,
    FileManager& fileManager);

// Under UploadFileLock: the row's upload key becomes `key` (none clears it); the file is saved
// only when the row changed.
void noteUploadKey(std::string_view id, const std::optional<std::string>& key, const LegacyPaths& paths,
    FileManager& fileManager);

// Rows follow the moves; true (and the file saved) when a row changed.
bool followMoves(const std::vector<TakeLayout::Move>& moves, const LegacyPaths& paths, FileManager& fileManager);
// Rows of the take take the new title; the file is saved even when nothing changed.
void retitle(std::string_view path, std::string_view title, const LegacyPaths& paths, FileManager& fileManager);

// The boolean under "auto_upload" of settings.json; none for no file, a damaged one, no key or
// another type. Read without a lock. Never throws.
[[nodiscard]] std::optional<bool> storedAutoUpload(const LegacyPaths& paths, const FileManager& fileManager);
// Stores the choice under SettingsLock, keeping every other key; pins "folder" to the data folder
// when it holds no non-blank text. None on success; otherwise the sentence: "settings.json is
// damaged and was not replaced" (nothing written), or the system's description of the failure.
[[nodiscard]] std::optional<std::string> saveAutoUpload(bool enabled, const LegacyPaths& paths, FileManager& fileManager);
[[nodiscard]] std::optional<std::string> saveAutoUpload(bool enabled, const LegacyPaths& paths, FileManager& fileManager,
    Keychain& keychain);

} // namespace UploadDesk
} // namespace ostrel
