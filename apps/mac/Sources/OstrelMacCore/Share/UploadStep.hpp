// One unit of work of the durable upload queue: pick the next due row, mark it uploading, share it,
// write the outcome, and say what happened. A row whose video record exists without a link (an
// earlier attempt got that far) is not uploaded again: its stored video is shared and mailed, and
// the recipients still owed are kept on the row.
//
// UploadDesk::step never throws: every failure ends in `retry` (the row "failed" with its retry
// time) or `done` (cancelled, or shared). It blocks its thread for the whole share, requests
// included; the upload service calls it on its work queue, one at a time. UploadFileLock is held
// only around file work, never across a request; the progress handler it installs for the row
// writes each value to the file and calls `onProgress` on the step's thread.
#pragma once

#include "Share/UploadJob.hpp"

#include <chrono>
#include <functional>
#include <optional>

namespace ostrel {

class FileManager;
class ShareTransport;
struct LegacyPaths;

struct UploadStep {
    enum class Kind {
        done,    // the picked row's share ended (its state says shared or cancelled)
        retry,   // the share failed; the row waits for its retry time
        idle,    // nothing picked, and no row is queued or failed
        waiting, // nothing picked, but a row is queued or failed (not due, or not allowed now)
    };
    Kind kind = Kind::idle;
    std::optional<UploadJob> job; // for done and retry: the row as the file holds it after the step

    bool operator==(const UploadStep&) const = default;
};

namespace UploadDesk {

using Clock = std::chrono::system_clock;

// Without a sign-in nothing is picked, and each manual row still queued fails unsent with
// ShareDesk::loginExpired (it says to sign in again). `now` picks the due rows; `failedAt` (none: the current time) starts a failure's retry delay;
// `automatic` lets rows the user did not ask for be picked (also needs a session and automatic
// upload not switched off).
[[nodiscard]] UploadStep step(const LegacyPaths& paths, ShareTransport& transport, FileManager& fileManager,
    Clock::time_point now, const std::function<Clock::time_point()>& failedAt, bool automatic,
    const std::function<void()>& onProgress);

} // namespace UploadDesk
} // namespace ostrel
