// The go-live page's share of the last take: the browser sign-in for the typed base address, the
// answer that comes back as "ostrel.sign-in", and the share of the newest take off the main
// thread, its link copied and announced as "ostrel.upload".
#include "Pages/Live/GoLivePageModel.hpp"

#include "App/PlatformWords.hpp"
#include "Capture/SourceBoard.hpp"
#include "Foregrounder.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/ShareLinkCopy.hpp"
#include "Platform/Clipboard/Clipboard.hpp"
#include "Platform/Workspace/Workspace.hpp"
#include "Share/ShareConstants.hpp"
#include "Share/ShareLinkActions.hpp"
#include "Share/ShareDeskInput.hpp"
#include "Share/ShareDeskSession.hpp"
#include "Share/ShareDeskTake.hpp"
#include "Share/ShareError.hpp"
#include "Share/SignInLink.hpp"
#include "Share/CurlShareTransport.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/FileManager.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/NotificationCenter.hpp"
#include "Support/Text.hpp"

#include <QPointer>

namespace ostrel {

// Listens for the answer to signIn, which arrives later as a notification. Without a notification
// center nothing is registered, and a finished sign-in does not reach this page.
void GoLivePageModel::observeSignIn()
{
    if (!m_services.notifications)
        return;
    const QPointer<GoLivePageModel> self(this);
    m_signInObserver = m_services.notifications->addObserver("ostrel.sign-in", [self](const Notification& note) {
        if (!self)
            return;
        // A note that does not parse as a sign-in answer is dropped and leaves token, address and
        // message as they were.
        const auto arrival = SignInArrival::from(note);
        if (!arrival)
            return;
        arrival->applyTo(self->m_desktopToken, self->m_baseURL);
        self->m_shareMessage = arrival->note;
        emit self->changed();
    });
}

// Success changes nothing on the page, so it returns without a signal. An address that is not
// ready and a sign-in that yields no link both fall through to the help text.
void GoLivePageModel::signIn()
{
    const std::string base = trimmed(m_baseURL);
    if (ShareDesk::signInReady(base)) {
        if (const auto address = SignInLink::shared().begin(base)) {
            Workspace& workspace = m_services.workspace ? *m_services.workspace : Workspace::standard();
            (void)workspace.openURL(*address);
            return;
        }
    }
    m_shareMessage = PlatformWords::said(ShareDesk::signInHelp(base));
    emit changed();
}

bool GoLivePageModel::signedIn() const
{
    // Worked out anew from the home folder on each call, not from the token held in this page.
    return ShareDesk::signedBase(LegacyPaths {m_services.home}, m_services.fileManager).has_value();
}

std::string GoLivePageModel::shareHelp() const
{
    if (m_sharing)
        return "Share is already sending this take.";
    if (!signedIn())
        return "Sign in before sharing.";
    return "Share the last take";
}

// Takes copies of the address, token and email, so typing during the upload cannot alter it.
// m_sharing is set before the launch, which makes a second press return at once, and is cleared
// when the result is back on the main thread.
void GoLivePageModel::shareLatest()
{
    if (m_sharing)
        return;
    const LegacyPaths paths {m_services.home};
    const std::string base = m_baseURL;
    const std::string token = m_desktopToken;
    const std::string email = m_email;
    m_shareMessage.clear();
    m_sharing = true;
    emit changed();
    auto transport = m_services.makeTransport ? m_services.makeTransport()
                                              : std::shared_ptr<ShareTransport>(std::make_shared<CurlShareTransport>());
    const QPointer<GoLivePageModel> self(this);
    MainExecutor& main = m_services.main;
    FileManager& files = m_services.fileManager;
    // The executor and file manager are held by reference and must outlive the task; the transport
    // is shared and lives as long as the task does.
    m_services.background.launch([self, &main, &files, paths, base, token, email, transport] {
        std::optional<std::string> link;
        std::string message;
        try {
            link = ShareDesk::shareLatest(paths, base, token, email, *transport, files);
        } catch (const ShareError& error) {
            // This error can carry a link along with its message. Both are kept, so the link is
            // still copied and announced while the page shows what went wrong.
            link = error.link();
            message = error.what();
        } catch (const std::exception& error) {
            message = error.what();
        }
        main.post([self, link, message] {
            // With the page gone the result is dropped: no copy and no announcement.
            if (!self)
                return;
            if (link) {
                self->m_watchLink = *link;
                Clipboard& clipboard = self->m_services.clipboard ? *self->m_services.clipboard : Clipboard::standard();
                ShareLinkCopy::start(clipboard, self->m_services.background, self->m_services.main, *link,
                    [self, copied = *link](const std::optional<std::string>& failure) {
                        // The copy may fail after a newer share has finished. If link A fails once
                        // m_watchLink holds B, the failure is ignored, so B's message is not
                        // altered.
                        if (!self || !failure || self->m_watchLink != copied)
                            return;
                        self->m_shareMessage = ShareLinkActions::withCopyFailure(self->m_shareMessage, *failure);
                        emit self->changed();
                    });
                if (self->m_services.notifications)
                    self->m_services.notifications->post(std::string(ShareConstants::uploadNotification), {{"link", *link}});
            }
            // Empty after a share without errors, which leaves no message on the page.
            self->m_shareMessage = message;
            self->m_sharing = false;
            emit self->changed();
        });
    });
}

} // namespace ostrel
