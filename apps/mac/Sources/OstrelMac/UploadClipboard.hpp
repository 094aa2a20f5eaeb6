// Connects the background upload service to the windows: a share link an upload produced (or
// reused) goes on the clipboard at once and every window hears "ostrel.upload" with {"link",
// "path"}; every change of the upload queue is announced by the same notification without user
// information. Both happen in a later turn of the main loop, in the order the service reported
// them. Main thread.
#pragma once

#include <memory>

namespace ostrel {

class MainExecutor;
class NotificationCenter;
class UploadService;
struct LegacyPaths;
struct UploadJob;

namespace UploadClipboard {

// Installs both handlers in the service (replacing earlier ones) and resumes the uploads left in
// the queue of the data home.
void install(UploadService& service, MainExecutor& main, std::shared_ptr<NotificationCenter> notifications,
    const LegacyPaths& paths);

// The handlers' work: a job without a link, or with an empty one, is not announced.
void announceLink(const UploadJob& job, MainExecutor& main, const std::shared_ptr<NotificationCenter>& notifications);
void announceChange(MainExecutor& main, const std::shared_ptr<NotificationCenter>& notifications);

} // namespace UploadClipboard
} // namespace ostrel
