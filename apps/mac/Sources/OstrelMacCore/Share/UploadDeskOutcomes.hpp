// What a share produced, written onto the take's row of upload-queue.json: the video id as soon as
// the record exists, the link of a finished share (with the recipients that still wait), the link
// of a share whose row was cancelled meanwhile, the revoke of a cancelled share (or, when revoking
// fails, the link kept), and a fresh link for a take that already has one.
//
// Rows are found by id when one is given, else by the take's path, the saved session's account
// key and the base (a stored blank base passes). Each write holds UploadFileLock from load to save
// and ignores a failed save; no request runs while UploadFileLock or ShareSessionLock is held, and
// the two are never held together. Blocks on file work and, for revokeOrKeep and refreshLinked,
// on requests: call from background work.
#pragma once

#include "Share/UploadJob.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
class ShareTransport;
struct LegacyPaths;

namespace UploadDesk {

struct FailedRecipient {
    std::string email;
    std::string error;
    bool operator==(const FailedRecipient&) const = default;
};

// Notes the trimmed video id and base on the row (by id, else by path), unless it is "cancelled"
// or "done"; nothing for a blank id.
void noteVideo(std::string_view path, std::string_view videoId, std::string_view base, const LegacyPaths& paths,
    const std::optional<std::string>& jobID, FileManager& fileManager);
// The row becomes "done" with the link and the trimmed delivery error; a row found by id that is
// "cancelled" is left alone; without a row a new done row is appended.
void remember(std::string_view path, std::string_view title, std::optional<std::int64_t> durationSeconds,
    std::string_view link, std::string_view videoId, std::string_view base, const LegacyPaths& paths,
    const std::optional<std::string>& jobID, const std::optional<std::string>& deliveryError, FileManager& fileManager);
// The link of a share outside the queue; a "failed" row keeps waiting for the recipients still
// owed (the mailed ones dropped, the failed ones added, their errors merged).
void rememberDirect(std::string_view path, std::string_view title, std::optional<std::int64_t> durationSeconds,
    std::string_view link, std::string_view videoId, std::string_view base, const LegacyPaths& paths,
    const std::vector<std::string>& delivered, const std::vector<FailedRecipient>& failed, FileManager& fileManager);
// The row (a "cancelled" one included) becomes "done" with the link; nothing when there is none.
void preserveLink(std::string_view path, std::string_view title, std::optional<std::int64_t> durationSeconds,
    std::string_view link, std::string_view videoId, std::string_view base, const LegacyPaths& paths,
    const std::optional<std::string>& jobID, FileManager& fileManager);
// Revokes the video with the saved sign-in of the base; when anything of that fails, the link is
// kept on the row ("done") instead. Never throws.
void revokeOrKeep(std::string_view link, std::string_view videoId, const UploadJob& job, std::string_view base,
    const LegacyPaths& paths, ShareTransport& transport, FileManager& fileManager);
// Shares the take's stored video again (to the recipient, when one is given) and records the new
// link on its row; the updated row, or none when the take has no link, no video id or no row.
// Throws ShareDesk::shareExisting's errors; the queue is then untouched.
[[nodiscard]] std::optional<UploadJob> refreshLinked(std::string_view path, std::string_view base,
    const std::optional<std::string>& email, const LegacyPaths& paths, ShareTransport& transport,
    const std::optional<std::string>& account, FileManager& fileManager);

} // namespace UploadDesk
} // namespace ostrel
