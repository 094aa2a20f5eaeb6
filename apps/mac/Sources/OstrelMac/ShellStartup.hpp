// A main window's own two tasks while it is shown: the start-up work, which prepares the window's
// studio from the stored settings, starts the screen preview, the camera, the microphone and the
// second camera and then keeps the window's sources in step with the system every 3 seconds; and
// the follow loop, which every 0.2 seconds lets the smart layout follow the pointer to another
// display. The follow loop runs only while the window's layout is the smart one: it is checked at
// each studio change and at each synchronisation. Both end when the window goes (cancel()); a step
// that waits (a feed's start) is not cut short, but nothing after it runs. Main thread; nothing
// throws out of a step.
#pragma once

#include "Studio/CaptureChoice.hpp"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QTimer;

namespace ostrel {

class CameraMicFeed;
class DisplayPreview;
class InputState;
class SecondCameraFeed;
class SourceBoard;
class StudioMenu;

// In the smart layout, switches the window's capture to the display under the pointer and moves
// the bubble's context with it; in any other layout it does nothing.
void followSmartDisplay(DisplayPreview& preview, SourceBoard& sources, StudioMenu& menu, InputState& input);

// Refreshes the board, follows changed windows or displays in the stream, refreshes the pointer
// frame and re-applies the remembered frame fit and mirror.
void syncSources(SourceBoard& sources, DisplayPreview& preview);

class ShellStartup final : public QObject {
    Q_OBJECT
public:
    struct Window {
        std::string windowID;
        std::shared_ptr<DisplayPreview> preview;
        std::shared_ptr<SourceBoard> sources;
        std::shared_ptr<CameraMicFeed> devices;
        std::shared_ptr<SecondCameraFeed> secondCamera;
    };

    static constexpr int syncMilliseconds = 3000;
    static constexpr int followMilliseconds = 200;

    ShellStartup(Window window, StudioMenu& menu, InputState& input, QObject* parent = nullptr);

    // Runs the start-up work and starts the follow loop.
    void start();
    // Ends both tasks at their next check.
    void cancel();
    [[nodiscard]] bool isCancelled() const { return m_cancelled; }
    // The synchronisation loop runs once the feeds have started.
    [[nodiscard]] bool isSyncing() const;
    // The follow loop runs: the window shows the smart layout.
    [[nodiscard]] bool isFollowing() const;

private:
    void startFeeds();
    // Starts the follow loop in the smart layout and stops it in any other.
    void followLayout();

    Window m_window;
    QPointer<StudioMenu> m_menu;
    InputState& m_input;
    bool m_cancelled = false;
    bool m_openedOnSetup = false;
    QTimer* m_sync;
    QTimer* m_follow;
};

} // namespace ostrel
