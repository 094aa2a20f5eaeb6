/*
 * Turns the upload service's two callbacks into notifications and clipboard copies. Both handlers
 * post to the main executor, so observers are called there, while the link handler also queues a
 * copy on one queue kept for the life of the process. The handlers share ownership of the
 * notification center but hold the executor and the clipboard by reference, so those two must
 * outlive them.
 */
#include "UploadClipboard.hpp"

#include "Home/LegacyPaths.hpp"
#include "Kit/ShareLinkCopy.hpp"
#include "Platform/Clipboard/Clipboard.hpp"
#include "Share/ShareConstants.hpp"
#include "Share/UploadJob.hpp"
#include "Share/UploadService.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/NotificationCenter.hpp"
#include "Support/SerialQueue.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

namespace {

// The upload links' copies, one after another on a thread of their own.
class UploadCopyQueue final : public BackgroundTasks {
public:
    void launch(std::function<void()> work) override { m_queue.post(std::move(work)); }

private:
    SerialQueue m_queue {"upload-copy"};
};

} // namespace

void UploadClipboard::announceLink(const UploadJob& job, Clipboard& clipboard, BackgroundTasks& background,
    MainExecutor& main, const std::shared_ptr<NotificationCenter>& notifications)
{
    if (!job.shareLink || job.shareLink->empty())
        return;
    // The job is only borrowed for this call, and the posted work runs later, so link and path are
    // copied.
    const std::string link = *job.shareLink;
    const std::string path = job.path;
    main.post([link, path, notifications] {
        notifications->post(std::string(ShareConstants::uploadNotification), {{"link", link}, {"path", path}});
    });
    ShareLinkCopy::start(clipboard, background, main, link,
        [link, path, notifications](const std::optional<std::string>& failure) {
            if (failure)
                notifications->post(std::string(ShareConstants::uploadNotification),
                    {{"link", link}, {"path", path}, {"copyFailure", *failure}});
        });
}

void UploadClipboard::announceChange(MainExecutor& main, const std::shared_ptr<NotificationCenter>& notifications)
{
    main.post([notifications] { notifications->post(std::string(ShareConstants::uploadNotification)); });
}

void UploadClipboard::install(UploadService& service, MainExecutor& main,
    std::shared_ptr<NotificationCenter> notifications, const LegacyPaths& paths)
{
    // The clipboard is made first, so it outlives the copies still queued when the process ends.
    Clipboard& clipboard = Clipboard::standard();
    // Static, so the handler below can use it without a capture, and a repeated install() keeps
    // the same queue and its order.
    static UploadCopyQueue copies;
    service.setOnChange([&main, notifications] { announceChange(main, notifications); });
    service.setOnLink([&main, &clipboard, notifications](const UploadJob& job) {
        announceLink(job, clipboard, copies, main, notifications);
    });
    // Comes last, so that changes and links of the resumed uploads find both handlers in place.
    service.resume(paths);
}

} // namespace ostrel
