#include "StudioApplication.hpp"

#include "App/GlobalShortcuts.hpp"
#include "Capture/SourceBoard.hpp"
#include "Foregrounder.hpp"
#include "Platform/AudioCapture/AudioCapture.hpp"
#include "OstrelCameraKit/CameraDefinition.hpp"
#include "Platform/CameraCapture/CameraCapture.hpp"
#include "Platform/CaptureDevices/LinuxCaptureDevices.hpp"
#include "Platform/Displays/MainDisplay.hpp"
#include "Platform/HotKeys/HotKeys.hpp"
#include "Platform/InputState/InputState.hpp"
#include "Platform/Permissions/Permissions.hpp"
#include "Platform/ScreenCapture/ScreenCapture.hpp"
#include "Platform/ShareableContent/ShareableContent.hpp"
#include "PrompterWindow.hpp"
#include "QtMainExecutor.hpp"
#include "QtMainTimer.hpp"
#include "ShellStartup.hpp"
#include "ShellView.hpp"
#include "ShellWindow.hpp"
#include "ShortcutKeys.hpp"
#include "SignalPipe.hpp"
#include "StudioMenu.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/Clock.hpp"
#include "Support/NotificationCenter.hpp"
#include "UpdateWindow.hpp"

#include <QApplication>

namespace ostrel {

StudioApplication::StudioApplication()
    : m_permissions(Permissions::makeStandard())
    // This machine's cameras, with the studio's own virtual camera under its fixed identity.
    , m_devices(std::make_unique<LinuxCaptureDevices>(
          OwnVirtualCamera {std::string(CameraDefinition::name), std::string(CameraDefinition::deviceID)}))
    , m_cameras(CameraCapture::makeStandard())
    , m_microphones(AudioCapture::makeStandard())
    , m_input(InputState::makeStandard())
    , m_hotKeys(HotKeys::makeStandard())
    , m_globalShortcuts(std::make_unique<GlobalShortcuts>(*m_hotKeys, QtMainExecutor::shared()))
    , m_notifications(NotificationCenter::make(QtMainExecutor::shared()))
{
    StudioMenu::Services menuServices = StudioMenu::standardServices();
    menuServices.notifications = m_notifications;
    menuServices.hotKeys = m_globalShortcuts.get();
    m_menu = std::make_unique<StudioMenu>(menuServices);
    InputState& input = *m_input;
    m_menu->setSmartFollower([&input, menu = m_menu.get()](const std::shared_ptr<DisplayPreview>& preview,
                                 const std::shared_ptr<SourceBoard>& sources, std::function<void()> done) {
        followSmartDisplay(*preview, *sources, *menu, input);
        done();
    });
    m_foregrounder = std::make_unique<Foregrounder>(Foregrounder::Services {QtMainExecutor::shared(),
        BackgroundTasks::detached(), m_notifications, [] { QCoreApplication::quit(); }});
    m_shortcuts = std::make_unique<ShortcutKeys>(m_notifications);

    MainExecutor& main = QtMainExecutor::shared();
    m_services = std::make_unique<ShellServices>(ShellServices {*m_menu, *m_foregrounder, *m_shortcuts, m_notifications,
        DisplayPreview::Services {ScreenCapture::standard(), ShareableContent::standard(), MainDisplay::standard(),
            *m_permissions, main, QtMainTimer::shared(), Clock::system(), {}, {}},
        CaptureFeedServices {*m_permissions, *m_devices, *m_cameras, *m_microphones, main,
            BackgroundTasks::detached(), Clock::system(), {}},
        ShareableContent::standard(), *m_devices, *m_input, [this] { openWindow(); },
        [this] { checkForUpdates(); }, [this] { quit(); }, [this](bool open) { showPrompter(open); }});

    // Quitting is the delegate's: closing the last main window or a signal asks it, as the menu does.
    QApplication::setQuitOnLastWindowClosed(false);
    m_signals = std::make_unique<SignalPipe>();
    connect(m_signals.get(), &SignalPipe::quitRequested, this, [this](int) { quit(); });
    m_foregrounder->didFinishLaunching();
}

StudioApplication::~StudioApplication()
{
    delete m_prompter;
    delete m_updates;
    for (const QPointer<ShellWindow>& window : m_windows)
        delete window.data();
}

ShellWindow& StudioApplication::openWindow()
{
    auto* window = new ShellWindow(*m_services);
    m_windows.emplace_back(window);
    connect(window, &ShellWindow::closed, this, [this, window] { windowClosed(window); });
    window->show();
    window->raise();
    window->activateWindow();
    return *window;
}

void StudioApplication::windowClosed(ShellWindow* window)
{
    std::erase_if(m_windows, [window](const QPointer<ShellWindow>& open) { return !open || open == window; });
    if (m_windows.empty())
        quit();
}

void StudioApplication::answer(const SingleInstance::Request& request)
{
    if (request.link) {
        m_foregrounder->openLink(*request.link);
        return;
    }
    for (const QPointer<ShellWindow>& window : m_windows) {
        if (!window)
            continue;
        window->showNormal();
        window->raise();
        window->activateWindow();
        return;
    }
    openWindow();
}

void StudioApplication::checkForUpdates()
{
    if (!m_updates)
        m_updates = new UpdateWindow;
    m_updates->show();
    m_updates->raise();
    m_updates->activateWindow();
    m_notifications->post(Foregrounder::checkForUpdatesName);
}

void StudioApplication::showPrompter(bool open)
{
    if (!open) {
        if (m_prompter)
            m_prompter->close();
        return;
    }
    if (!m_prompter)
        m_prompter = new PrompterWindow(*m_menu);
    m_prompter->show();
    m_prompter->raise();
}

void StudioApplication::quit()
{
    (void)m_foregrounder->requestQuit();
}

} // namespace ostrel
