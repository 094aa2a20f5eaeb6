#include "UploadClipboard.hpp"

#include "Home/LegacyPaths.hpp"
#include "Share/ShareConstants.hpp"
#include "Share/UploadJob.hpp"
#include "Share/UploadService.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/NotificationCenter.hpp"

#include <QClipboard>
#include <QGuiApplication>

#include <nlohmann/json.hpp>

namespace ostrel {

void UploadClipboard::announceLink(const UploadJob& job, MainExecutor& main,
    const std::shared_ptr<NotificationCenter>& notifications)
{
    if (!job.shareLink || job.shareLink->empty())
        return;
    main.post([link = *job.shareLink, path = job.path, notifications] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(QString::fromStdString(link));
        }
        notifications->post(std::string(ShareConstants::uploadNotification), {{"link", link}, {"path", path}});
    });
}

void UploadClipboard::announceChange(MainExecutor& main, const std::shared_ptr<NotificationCenter>& notifications)
{
    main.post([notifications] { notifications->post(std::string(ShareConstants::uploadNotification)); });
}

void UploadClipboard::install(UploadService& service, MainExecutor& main,
    std::shared_ptr<NotificationCenter> notifications, const LegacyPaths& paths)
{
    service.setOnChange([&main, notifications] { announceChange(main, notifications); });
    service.setOnLink([&main, notifications](const UploadJob& job) { announceLink(job, main, notifications); });
    service.resume(paths);
}

} // namespace ostrel
