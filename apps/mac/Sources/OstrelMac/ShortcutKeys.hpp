// The application's in-app shortcuts: one filter on every key press of the application's windows.
// It describes the press, asks the shortcut rules what it means on the focused page, and either
// runs a studio command or posts a take command as "ostrel.shortcut" (userInfo {"id": command})
// for the page on screen; a press that means a command is swallowed, any other goes on to the
// window. Chords the menu bar owns are left to it. Main thread; nothing throws out of the filter.
#pragma once

#include "App/AppMenu.hpp"
#include "App/ShortcutDesk.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QKeyEvent;
class QWidget;

namespace ostrel {

class NotificationCenter;

class ShortcutKeys final : public QObject {
    Q_OBJECT
public:
    using Snapshot = std::function<AppMenuState()>;
    using Perform = std::function<void(const std::string& commandID)>;

    static constexpr std::string_view notificationName = "ostrel.shortcut";

    explicit ShortcutKeys(std::shared_ptr<NotificationCenter> center, QObject* parent = nullptr);
    ~ShortcutKeys() override;

    // Holds the studio's snapshot and command runner (replacing the ones held before); the filter
    // is installed on the application once, by the first call.
    void install(Snapshot snapshot, Perform perform);

    // "Space", "ArrowLeft", "ArrowRight", "ArrowDown", "ArrowUp", else the key's character with
    // Shift applied and the other modifiers ignored; "" for a key without one.
    [[nodiscard]] static std::string keyName(const QKeyEvent& event);
    // Ctrl stands for Command, Super (Meta) for Control, Alt for Option. `focus` is the widget
    // with the keyboard focus: a text field or text view means the user is typing.
    [[nodiscard]] static ChordPress press(const QKeyEvent& event, const QWidget* focus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool handle(const QKeyEvent& event);

    std::shared_ptr<NotificationCenter> m_center;
    Snapshot m_snapshot;
    Perform m_perform;
    bool m_installed = false;
};

} // namespace ostrel
