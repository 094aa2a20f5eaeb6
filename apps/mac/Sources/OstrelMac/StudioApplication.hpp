// The studio application: the objects that live as long as it runs (the platform backends, the
// main loop's executor and timer, the notifications, the one studio controller and the delegate,
// the in-app shortcuts and the hot keys), its main windows, and the single "Prompter" and
// "Software Update" windows. Quitting (the menu, the last main window closing, SIGTERM or SIGINT)
// always goes through the delegate's orderly quit. Main thread.
#pragma once

#include "ShellServices.hpp"
#include "SingleInstance.hpp"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace ostrel {

class AudioCapture;
class CameraCapture;
class CaptureDevices;
class Foregrounder;
class GlobalShortcuts;
class HeapRelease;
class HotKeys;
class InputState;
class Permissions;
class PrompterWindow;
class PortalWindowHandles;
class ShellWindow;
class ShortcutKeys;
class SignalPipe;
class StudioMenu;
class UpdateCheckWindow;
class UpdateSession;
class VirtualCameraSettings;

class StudioApplication final : public QObject {
    Q_OBJECT
public:
    StudioApplication();
    ~StudioApplication() override;

    // Opens a new main window and brings it to the front.
    ShellWindow& openWindow();
    // A later start's request: a link goes to the delegate, a plain start raises a window.
    void answer(const SingleInstance::Request& request);
    void checkForUpdates();
    // Asks the delegate for the orderly quit (menu, last window, signal, the updater's relaunch).
    void quit();

    // Lets work still running in the background (a take being sealed, a capture session opening or
    // stopping) end, taking what it posts to the main thread meanwhile; at most 20 s.
    static void settleBackgroundWork();

    [[nodiscard]] StudioMenu& menu() const { return *m_menu; }
    [[nodiscard]] Foregrounder& foregrounder() const { return *m_foregrounder; }
    [[nodiscard]] UpdateSession& updates() const { return *m_updates; }
    [[nodiscard]] NotificationCenter& notifications() const { return *m_notifications; }
    [[nodiscard]] const std::vector<QPointer<ShellWindow>>& windows() const { return m_windows; }

signals:
    // The first quit request: the studio ends once its windows have stopped.
    void quitting();

private:
    void showPrompter(bool open);
    // The last step of the quit: an open prompter closes as any close does, and a script no save
    // could store is saved once more or kept in a file.
    void keepPrompterAtQuit();
    // The studio window a window of its own opens over: the active one, else the first.
    [[nodiscard]] const QWidget* studioWindow() const;
    void windowClosed(ShellWindow* window);

    std::unique_ptr<Permissions> m_permissions;
    std::unique_ptr<CaptureDevices> m_devices;
    std::unique_ptr<CameraCapture> m_cameras;
    std::unique_ptr<AudioCapture> m_microphones;
    std::unique_ptr<InputState> m_input;
    std::unique_ptr<HotKeys> m_hotKeys;
    std::unique_ptr<GlobalShortcuts> m_globalShortcuts;
    std::shared_ptr<NotificationCenter> m_notifications;
    std::uint64_t m_signInRefusals = 0;
    std::unique_ptr<VirtualCameraSettings> m_virtualCamera;
    std::unique_ptr<StudioMenu> m_menu;
    std::unique_ptr<UpdateSession> m_updates;
    std::unique_ptr<Foregrounder> m_foregrounder;
    std::unique_ptr<ShortcutKeys> m_shortcuts;
    std::unique_ptr<ShellServices> m_services;
    std::unique_ptr<SignalPipe> m_signals;
    std::unique_ptr<HeapRelease> m_heapRelease;
    std::vector<QPointer<ShellWindow>> m_windows;
    // The desktop portal's dialogs sit over the focused studio window.
    PortalWindowHandles* m_portalWindows;
    QPointer<PrompterWindow> m_prompter;
    QPointer<UpdateCheckWindow> m_updateWindow;
};

} // namespace ostrel
