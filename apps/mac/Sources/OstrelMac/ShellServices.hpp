// What every main window reaches of the application: the one studio controller and delegate, the
// in-app shortcut filter, the notifications, the platform layers its screen preview, feeds and
// source board run on, and the application-wide actions of its menu bar. The application owns all
// of it for its whole run; windows only refer to it.
#pragma once

#include "Capture/CaptureFeedServices.hpp"
#include "Capture/DisplayPreview.hpp"

#include <functional>
#include <memory>

namespace ostrel {

class CaptureDevices;
class Foregrounder;
class InputState;
class NotificationCenter;
class ShareableContent;
class ShortcutKeys;
class StudioMenu;
class UpdateSession;

struct ShellServices {
    StudioMenu& menu;
    Foregrounder& foregrounder;
    ShortcutKeys& shortcuts;
    std::shared_ptr<NotificationCenter> notifications;
    DisplayPreview::Services preview;
    CaptureFeedServices feeds;
    ShareableContent& content;
    CaptureDevices& devices;
    InputState& input;
    // The menu bar's application menu.
    std::function<void()> newWindow;
    std::function<void()> checkForUpdates;
    std::function<void()> quit;
    // Opens (true) or closes (false) the one prompter window.
    std::function<void(bool open)> showPrompter;
    // The application's one update session, which each window's settings page shows; none: the
    // settings section shows its frame only.
    UpdateSession* updates = nullptr;
};

} // namespace ostrel
