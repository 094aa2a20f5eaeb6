// Connects the background upload service to the windows: a share link an upload produced (or
// reused) goes on the desktop clipboard at once, as every other copy of a link does, and every
// window hears "ostrel.upload" with {"link", "path"}; a copy the clipboard refused is heard again
// with "copyFailure", the sentence that says why. Every change of the upload queue is announced by
// the same notification without user information. The notices come in a later turn of the main
// loop, in the order the service reported them; the copies run one at a time, in that order, off
// the main thread. Main thread.
#pragma once

#include <memory>

namespace ostrel {

class BackgroundTasks;
class Clipboard;
class MainExecutor;
class NotificationCenter;
class UploadService;
struct LegacyPaths;
struct UploadJob;

namespace UploadClipboard {

// Installs both handlers in the service (replacing earlier ones) and resumes the uploads left in
// the queue of the data home. The copies go to the desktop clipboard.
void install(UploadService& service, MainExecutor& main, std::shared_ptr<NotificationCenter> notifications,
    const LegacyPaths& paths);

// The handlers' work: a job without a link, or with an empty one, is not announced. The copy runs
// on `background`, which must run its jobs in order for the later link to win.
void announceLink(const UploadJob& job, Clipboard& clipboard, BackgroundTasks& background, MainExecutor& main,
    const std::shared_ptr<NotificationCenter>& notifications);
void announceChange(MainExecutor& main, const std::shared_ptr<NotificationCenter>& notifications);

} // namespace UploadClipboard
} // namespace ostrel
