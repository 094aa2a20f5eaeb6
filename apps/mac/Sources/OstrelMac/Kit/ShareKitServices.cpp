/*
 * Fills the gaps in a set of services with the application's own backends, testing each member
 * separately so that a caller can replace just some of them.
 */
#include "Kit/ShareKitServices.hpp"

#include "Platform/Clipboard/Clipboard.hpp"
#include "Platform/Workspace/Workspace.hpp"
#include "QtMainExecutor.hpp"
#include "QtMainTimer.hpp"
#include "Share/CurlShareTransport.hpp"
#include "Share/UploadService.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/Clock.hpp"
#include "Support/FileManager.hpp"

namespace ostrel {

// Works on a copy, so the caller's struct keeps its gaps. `notifications` is passed through even
// when null, so users of the result must still test it; the other members can be used without a
// test.
ShareKitServices ShareKitServices::resolved() const
{
    ShareKitServices services = *this;
    if (!services.clipboard)
        services.clipboard = &Clipboard::standard();
    if (!services.workspace)
        services.workspace = &Workspace::standard();
    if (!services.background)
        services.background = &BackgroundTasks::detached();
    if (!services.mainExecutor)
        services.mainExecutor = &QtMainExecutor::shared();
    if (!services.timer)
        services.timer = &QtMainTimer::shared();
    if (!services.clock)
        services.clock = &Clock::system();
    if (!services.fileManager)
        services.fileManager = &FileManager::standard();
    if (!services.makeTransport)
        services.makeTransport = [] { return std::make_shared<CurlShareTransport>(); };
    // The shared upload service is fetched when the function is called, not while the services are
    // being resolved.
    if (!services.resumeUploads)
        services.resumeUploads = [](const LegacyPaths& paths) { UploadService::shared().resume(paths); };
    return services;
}

} // namespace ostrel
