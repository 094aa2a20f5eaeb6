// The studio's client of the share service: the methods, paths, headers, JSON members and
// statuses the studio relies on, and every error text of that exchange. Private to the share
// side's operations (ShareDesk, UploadDesk), which make one for a base address and a transport;
// the take editor's review share reuses exchange().
//
// Every request URL is the base followed by the path; the callers strip trailing slashes. The
// session token travels only in the "Cookie" header (ShareDesk::sessionCookie). Every operation
// blocks for its requests (call it off the main thread) and throws ShareError unless it says
// otherwise. The client holds no state of its own; copies may be used on any thread at once.
#pragma once

#include "Share/ShareDeskInput.hpp"
#include "Share/ShareTransport.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;

class ShareClient {
public:
    ShareClient(std::string base, ShareTransport& transport) : m_base(std::move(base)), m_transport(&transport) {}

    [[nodiscard]] const std::string& base() const { return m_base; }

    // A JSON POST (compact, sorted keys) with "Content-Type: application/json" and the cookie when
    // given; the accepted answer's JSON object. Throws the transport's error, accept()'s, or
    // "json: expected an object" for a body that is not a JSON object (an empty one included).
    nlohmann::json post(std::string_view path, const std::optional<std::string>& cookie, const nlohmann::json& body) const;

    // Returns for a status of 200 to 299; otherwise throws ShareError::refused with the status and
    // a sentence of the studio's: an expired sign-in for 401, a redirect the studio does not
    // follow for 300 to 399, else the status with the body's first line made printable (bytes
    // that are not UTF-8 shown as "\xFF").
    static void accept(const ShareResponse& response);
    static constexpr std::string_view signInRefused
        = "The share service did not accept the sign-in (HTTP 401). Sign in again.";
    // The first line of an error answer, cut to `errorLineLimit` bytes with "…": the message ends
    // up in a row's last error and the queue file, which a whole error page must not fill.
    static constexpr std::size_t errorLineLimit = 200;
    [[nodiscard]] static std::string errorLine(std::string_view body);

    // GET "/api/auth/get-session": live for a 2xx JSON object with a "user" or "session" member
    // (null included), rejected for 401, 403 and any other 2xx, unreachable for a failed request
    // and every other status. Never throws.
    [[nodiscard]] ShareDesk::SavedLoginCheck probeSession(std::string_view token) const;

    // The account label of the live session (ShareDesk::accountLabel of "user"); the empty text
    // for an empty or non-object answer. Throws the transport's error or accept()'s.
    [[nodiscard]] std::string currentAccount(std::string_view session) const;

    struct Exchanged {
        std::string token;
        std::string account;
        bool operator==(const Exchanged&) const = default;
    };
    // Trades a desktop token for a session token and the account label; sends no cookie. Throws
    // post()'s errors and "json: expected a token" without a non-empty text "token".
    [[nodiscard]] Exchanged exchange(std::string_view desktopToken) const;

    struct Shared {
        std::string link;
        std::optional<std::string> emailError; // only when an e-mail was given, trimmed, not blank
        bool operator==(const Shared&) const = default;
    };
    // POST "/api/share" for the video, e-mailed to `email` when given (sent as given). Throws
    // post()'s errors and "json: expected a share link" without a non-empty text "shareLink".
    [[nodiscard]] Shared shareVideo(std::string_view session, std::string_view videoId,
        const std::optional<std::string>& email) const;

    // DELETE "/api/share" for the video; the answer's body is not read. Throws the transport's
    // error or accept()'s.
    void revokeVideo(std::string_view session, std::string_view videoId) const;

    // Tells the service to discard an uploaded object. Best effort: never throws.
    void abort(std::string_view key, const std::string& cookie) const;

    struct StoredObject {
        std::string url;
        std::string key;
        bool operator==(const StoredObject&) const = default;
    };
    // Stores a JPEG poster frame ("poster.jpg"); none (and no request) for no or zero bytes, and
    // none for any failure, after aborting an object that was announced but not stored. Never
    // throws.
    [[nodiscard]] std::optional<StoredObject> uploadThumbnail(const std::optional<std::string>& jpeg,
        const std::string& cookie) const;

    // One movie from disk to a share link: web copy, upload request, streamed PUT, poster frame,
    // video record, share link for the job's recipient, then the recipients added to the job while
    // it ran. What a failed stage leaves at the service is aborted or revoked as the failure table
    // of the share side says; the web copy never outlives the call.
    struct UploadRequest {
        std::string session;
        std::filesystem::path file;
        std::optional<std::string> email;
        std::string title;
        std::optional<std::int64_t> durationSeconds;
        std::optional<std::string> thumbnail; // JPEG bytes
        std::function<bool()> cancelled;      // asked between the stages
        std::function<void(const std::string& videoId)> onCreated;
        std::optional<std::string> jobID;
        const LegacyPaths* paths = nullptr; // locates upload-queue.json; none: no queue is read or written
    };
    struct UploadResult {
        std::string link;
        std::string videoId;
        std::optional<std::string> emailError;
        bool operator==(const UploadResult&) const = default;
    };
    // Throws ShareError: the stages' own texts, "json: expected an upload", "json: expected a
    // video", "json: expected a share link", "io: could not read the take", ShareDesk::contentType's
    // refusal, or "cancelled" (never with a link).
    [[nodiscard]] UploadResult uploadAndShare(const UploadRequest& request, FileManager& fileManager) const;

    // The job's owed recipients (UploadJob::owedEmails) that `sent` (letter case ignored) and the
    // e-mail gate do not hold, spelled as in the job; empty when the job is not in the queue.
    [[nodiscard]] static std::vector<std::string> recipientsStillOwed(const std::vector<std::string>& sent,
        std::string_view jobID, const LegacyPaths& paths, const FileManager& fileManager);
    // Under the upload file lock, writes the trimmed, non-blank `failed` back onto the job as its
    // `email` and `pendingEmails`; nothing when none is left or the job is gone. A failed save is
    // ignored.
    static void keepFailedRecipients(const std::vector<std::string>& failed, std::string_view jobID,
        const LegacyPaths& paths, FileManager& fileManager);

private:
    [[nodiscard]] ShareResponse get(std::string_view path, const std::string& cookie) const;

    std::string m_base;
    ShareTransport* m_transport;
};

} // namespace ostrel
