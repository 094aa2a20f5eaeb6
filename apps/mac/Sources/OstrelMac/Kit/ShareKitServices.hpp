// What the share kit's views (the account bar, the link row and the upload toast) reach outside
// themselves: the studio's notifications, the clipboard and browser, the main loop and clock, the
// background runner for the calls that block, the file manager, the share transport of the saved
// login check and the upload pump. Every member left unset takes the application's own (the
// process-wide backends, the Qt main loop, a new CurlShareTransport for each check,
// UploadService::shared()); tests set fakes. Main thread.
#pragma once

#include <functional>
#include <memory>

namespace ostrel {

class BackgroundTasks;
class Clipboard;
class Clock;
class FileManager;
class MainExecutor;
class MainTimer;
class NotificationCenter;
class ShareTransport;
class Workspace;
struct LegacyPaths;

struct ShareKitServices {
    std::shared_ptr<NotificationCenter> notifications; // none: nothing is heard or posted
    Clipboard* clipboard = nullptr;
    Workspace* workspace = nullptr;
    BackgroundTasks* background = nullptr;
    MainExecutor* mainExecutor = nullptr;
    MainTimer* timer = nullptr;
    Clock* clock = nullptr;
    FileManager* fileManager = nullptr;
    std::function<std::shared_ptr<ShareTransport>()> makeTransport;
    std::function<void(const LegacyPaths& paths)> resumeUploads;

    // A copy with every unset member filled in.
    [[nodiscard]] ShareKitServices resolved() const;
};

} // namespace ostrel
