#include "StudioApplication.hpp"

#include "App/ClickPoller.hpp"
#include "App/GlobalShortcuts.hpp"
#include "App/PlatformWords.hpp"
#include "Capture/IsoCapture.hpp"
#include "Capture/RecordingFolder.hpp"
#include "Capture/SourceBoard.hpp"
#include "Editor/ExportRun.hpp"
#include "Foregrounder.hpp"
#include "HeapRelease.hpp"
#include "Home/LegacyPaths.hpp"
#include "Live/LiveAudioFeed.hpp"
#include "Pages/RunningJobs.hpp"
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
#include "Platform/UserDefaults/UserDefaults.hpp"
#include "PrompterWindow.hpp"
#include "QtMainExecutor.hpp"
#include "QtMainTimer.hpp"
#include "ShellStartup.hpp"
#include "ShellView.hpp"
#include "Share/ShareNotices.hpp"
#include "Share/SignInLink.hpp"
#include "Live/Chat/LiveChatStore.hpp"
#include "Share/CurlShareTransport.hpp"
#include "Share/UploadService.hpp"
#include "Share/WebCopy.hpp"
#include "OwedFrames.hpp"
#include "PortalWindowHandles.hpp"
#include "ShellWindow.hpp"
#include "ShortcutKeys.hpp"
#include "SignalPipe.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/Clock.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Log.hpp"
#include "Support/NotificationCenter.hpp"
#include "Update/UpdateSettings.hpp"
#include "UpdateCheckWindow.hpp"
#include "UpdateSession.hpp"
#include "UploadClipboard.hpp"
#include "WindowPlacement.hpp"
#include "VirtualCamera/SystemdCameraRunner.hpp"
#include "VirtualCamera/VirtualCameraInstaller.hpp"
#include "VirtualCamera/VirtualCameraSettings.hpp"

#include <QApplication>

#include <cstdio>

namespace ostrel {

namespace {

// A feed's or the preview's diagnostic line on standard output, in this system's words as the
// pages say them.
void printDiagnostic(const std::string& line)
{
    const std::string text = PlatformWords::said(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// The virtual camera switch over the Ostrel Camera service beside this program, installed as a
// systemd user unit. The service's version is read by running it, which takes longer than the
// start should wait: it is read on background work, and the camera's requests wait for it.
std::unique_ptr<VirtualCameraSettings> virtualCameraSettings()
{
    const std::filesystem::path program = QCoreApplication::applicationFilePath().toStdString();
    auto runner = std::make_shared<SystemdCameraRunner>(SystemdCameraRunner::Settings {program, {}, "systemctl", {}, {}},
        QtMainExecutor::shared(), QtMainTimer::shared(), BackgroundTasks::detached());
    auto installer = std::make_shared<VirtualCameraInstaller>(VirtualCameraInstaller::isBundled(program), program,
        VirtualCameraInstaller::VersionToCome {}, runner);
    BackgroundTasks::detached().launch([program, weakRunner = std::weak_ptr(runner), weakInstaller = std::weak_ptr(installer)] {
        std::optional<VirtualCameraVersion> version = VirtualCameraInstaller::bundledVersion(program);
        QtMainExecutor::shared().post([weakRunner, weakInstaller, version = std::move(version)] {
            if (const auto runner = weakRunner.lock())
                runner->setVersion(version);
            if (const auto installer = weakInstaller.lock())
                installer->bundledVersionRead(version);
        });
    });
    return std::make_unique<VirtualCameraSettings>(UserDefaults::standard(), std::move(installer));
}

} // namespace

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
    , m_virtualCamera(virtualCameraSettings())
    , m_portalWindows(new PortalWindowHandles(this))
{
    StudioMenu::Services menuServices = StudioMenu::standardServices();
    menuServices.notifications = m_notifications;
    menuServices.hotKeys = m_globalShortcuts.get();
    menuServices.virtualCamera = m_virtualCamera.get();
    // The hot key that stops a take is pressed as it ends; it is no key of the take.
    menuServices.makeClickPoller = [&input = *m_input, shortcuts = m_globalShortcuts.get()](Compositor& compositor) {
        std::vector<GlobalChord> stop = shortcuts->current();
        std::erase_if(stop, [](const GlobalChord& chord) { return chord.perform != "record"; });
        return std::make_unique<ClickPoller>(compositor, input, Clock::system(), std::move(stop));
    };
    // A project session opens the sources the studio does not carry over the application's devices.
    menuServices.makeIsoSink = [feeds = ExtraFeedServices {ScreenCapture::standard(), ShareableContent::standard(),
                                    MainDisplay::standard(), *m_cameras, *m_microphones, *m_devices, *m_permissions,
                                    QtMainExecutor::shared(), BackgroundTasks::detached()}](IsoRequest request) {
        return IsoCapture::sinkFor(std::move(request), IsoCaptureServices {feeds, {}, FileManager::standard()});
    };
    m_menu = std::make_unique<StudioMenu>(menuServices);
    // A prompter script that the last quit could not save is told where the prompter is shown.
    m_menu->prompter().findLeftover();
    // Before any window can start a recording or show an offer.
    m_menu->recovery().salvageLeftTakes();
    std::error_code noTemporaryFolder;
    LiveAudioFeed::sweepLeftovers(std::filesystem::temp_directory_path(noTemporaryFolder));
    InputState& input = *m_input;
    m_menu->presets().setSmartFollower([&input, menu = m_menu.get()](const std::shared_ptr<DisplayPreview>& preview,
                                 const std::shared_ptr<SourceBoard>& sources, std::function<void()> done) {
        followSmartDisplay(*preview, *sources, *menu, input);
        done();
    });
    // The update session asks for the orderly quit once its relaunch waits for this process to end.
    m_updates = std::make_unique<UpdateSession>(UpdateSession::Services {UpdateSettings::standard(),
        QtMainExecutor::shared(), BackgroundTasks::detached(), FileManager::standard(), [this] { quit(); }, {}, {}});
    // The orderly quit has stopped every window by the time it ends the loop, so it only ends the
    // loop: Qt's quit() would first close each window again, and the last one's close asks for the
    // quit once more.
    m_foregrounder = std::make_unique<Foregrounder>(Foregrounder::Services {QtMainExecutor::shared(),
        BackgroundTasks::detached(), m_notifications,
        [this] {
            keepPrompterAtQuit();
            QCoreApplication::exit(0);
        },
        [](const std::string& link) -> std::optional<SignInAcceptance> {
            const auto accepted = SignInLink::shared().accept(link);
            if (!accepted)
                return std::nullopt;
            return SignInAcceptance {accepted->base, accepted->desktopToken};
        },
        [](const SignInAcceptance& accepted) {
            CurlShareTransport transport;
            return SignInLink::remember({accepted.base, accepted.desktopToken}, LegacyPaths {SourceBoard::defaultHome()},
                transport, FileManager::standard());
        },
        [notifications = m_notifications] {
            WebCopy::sweep(WebCopy::folder());
            UploadClipboard::install(UploadService::shared(), QtMainExecutor::shared(), notifications,
                LegacyPaths {SourceBoard::defaultHome()});
        },
        [updates = m_updates.get()] { updates->waitForSwap(); }});
    // A refused sign-in link says why on the window's status lines, whichever page shows; an
    // accepted one (it names its base) is the signing-in page's to tell.
    m_signInRefusals = m_notifications->addObserver(Foregrounder::signInName,
        [menu = m_menu.get()](const Notification& note) {
            const nlohmann::json* said = member(note.userInfo, "note");
            if (member(note.userInfo, "base") || !said || !said->is_string() || said->get_ref<const std::string&>().empty())
                return;
            menu->captures().refuse(said->get<std::string>());
        });
    UploadService::shared().attach(QtMainExecutor::shared(), QtMainTimer::shared());
    // A share that finds its sign-in expired tells the account controls through the studio's center.
    ShareNotices::useCenter(m_notifications);
    m_shortcuts = std::make_unique<ShortcutKeys>(m_notifications);

    MainExecutor& main = QtMainExecutor::shared();
    m_services = std::make_unique<ShellServices>(ShellServices {*m_menu, *m_foregrounder, *m_shortcuts, m_notifications,
        DisplayPreview::Services {ScreenCapture::standard(), ShareableContent::standard(), MainDisplay::standard(),
            *m_permissions, main, QtMainTimer::shared(), Clock::system(), printDiagnostic, {}},
        CaptureFeedServices {*m_permissions, *m_devices, *m_cameras, *m_microphones, main,
            BackgroundTasks::detached(), Clock::system(), printDiagnostic},
        ShareableContent::standard(), *m_devices, *m_input, [this] { openWindow(); },
        [this] { checkForUpdates(); }, [this] { quit(); }, [this](bool open) { showPrompter(open); },
        m_updates.get()});

    // Quitting is the delegate's: closing the last main window or a signal asks it, as the menu does.
    QApplication::setQuitOnLastWindowClosed(false);
    m_signals = std::make_unique<SignalPipe>();
    m_heapRelease = std::make_unique<HeapRelease>(m_menu->captures(), BackgroundTasks::detached());
    connect(m_signals.get(), &SignalPipe::quitRequested, this, [this](int) { quit(); });
    m_foregrounder->didFinishLaunching();
    // Scratch folders of exports a crash cut off; no export runs this early.
    BackgroundTasks::detached().launch([] {
        TakeExport::sweepScratch(RecordingFolder::current(FileManager::standard()), BackgroundTasks::unreadWorkStop());
    });
    // Chat clients end with the application, not with whichever window was last on Live; so do
    // share requests, which the process waits for when it joins the upload queue on its way out.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [] {
            LiveChatStore::shared(QtMainExecutor::shared()).stopAll();
            CurlShareTransport::stopAll();
        });
}

StudioApplication::~StudioApplication()
{
    ShareNotices::useCenter(nullptr);
    m_notifications->removeObserver(m_signInRefusals);
    std::vector<QWidget*> closing {m_prompter.data(), m_updateWindow.data()};
    for (const QPointer<ShellWindow>& window : m_windows)
        closing.push_back(window.data());
    OwedFrames::settle(closing);
    // The quit is what ends an export, a share or a transcription still running, as its Cancel
    // would; a window's close left them running.
    RunningJobs::shared().stopAll();
    delete m_prompter;
    delete m_updateWindow;
    for (const QPointer<ShellWindow>& window : m_windows)
        delete window.data();
    // A capture session still opening reaches the devices, cameras and microphones this object
    // owns: it ends before they go.
    settleBackgroundWork();
}

void StudioApplication::settleBackgroundWork()
{
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!BackgroundTasks::waitForDetached(20ms)) {
        if (std::chrono::steady_clock::now() > deadline) {
            Log::write("quit while background work was still running.");
            return;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

ShellWindow& StudioApplication::openWindow()
{
    auto* window = new ShellWindow(*m_services);
    m_windows.emplace_back(window);
    connect(window, &ShellWindow::closed, this, [this, window] { windowClosed(window); });
    window->show();
    m_portalWindows->add(*window);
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
    if (!m_updateWindow)
        m_updateWindow = new UpdateCheckWindow(*m_updates, m_notifications);
    if (!m_updateWindow->isVisible()) {
        // Its height follows its content; placed at that size over the studio, inside its screen.
        m_updateWindow->adjustSize();
        WindowPlacement::place(*m_updateWindow, studioWindow());
    }
    m_updateWindow->show();
    m_updateWindow->raise();
    m_updateWindow->activateWindow();
    m_notifications->post(UpdateCheckWindow::checkForUpdatesName);
}

void StudioApplication::showPrompter(bool open)
{
    if (!open) {
        if (m_prompter)
            m_prompter->close();
        return;
    }
    if (!m_prompter) {
        m_prompter = new PrompterWindow(m_menu->prompter());
        WindowPlacement::place(*m_prompter, studioWindow());
    }
    m_prompter->show();
    m_prompter->raise();
}

void StudioApplication::keepPrompterAtQuit()
{
    if (m_prompter)
        m_prompter->closePrompter();
    (void)m_menu->prompter().keepAtQuit();
}

const QWidget* StudioApplication::studioWindow() const
{
    const QWidget* any = nullptr;
    for (const QPointer<ShellWindow>& window : m_windows) {
        if (window && window->isActiveWindow())
            return window.data();
        if (window && !any)
            any = window.data();
    }
    return any;
}

void StudioApplication::quit()
{
    emit quitting();
    (void)m_foregrounder->requestQuit();
}

} // namespace ostrel
