// One row of the durable upload queue (upload-queue.json): the take, where and for whom it is
// shared, how far it got, its link, its last error and its retry time. A plain value, compared
// field by field; its identity in lists and views is `id`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct UploadJob {
    std::string id;    // a UUID text; also the key of the upload gates
    std::string path;  // the take's movie file path, compared as exact text
    std::string title; // the video's title at the share service
    std::optional<std::int64_t> durationSeconds;
    std::string state = "queued"; // queued, uploading, done, failed, cancelled, revoked, or any other text
    std::int64_t attempts = 0;    // failures counted by UploadQueue::fail
    std::optional<std::string> shareLink;
    std::optional<std::string> lastError;
    double progress = 0; // 0 to 1
    std::optional<double> nextAttemptUnix; // seconds since 1970 from which a failed row may run again
    std::optional<std::string> videoId;
    std::optional<std::string> base;
    bool manual = false; // the user asked for this share (false: automatic upload after a recording)
    std::optional<std::string> account; // the account key the row belongs to
    std::optional<std::string> email;   // the recipient of the link
    std::vector<std::string> pendingEmails; // further recipients still owed the link
    // The service's key of an object being uploaded; a row that still carries it when it is taken
    // up again was cut off (a crash, a quit) and that object is aborted first.
    std::optional<std::string> uploadKey;

    bool operator==(const UploadJob&) const = default;

    // The row's `email`, then its pending recipients, each trimmed, without blanks and without
    // repeats that differ only in letter case; in that order.
    [[nodiscard]] static std::vector<std::string> owedEmails(const UploadJob& job);
};

} // namespace ostrel
