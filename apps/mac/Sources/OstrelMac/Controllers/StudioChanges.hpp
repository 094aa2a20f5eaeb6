// The studio's one change cue and its change counter `tick`: raised after every command and every
// change of a concern, also those that only touched a window's compositor, preview or source board,
// which have no signal of their own. A view that shows such objects redraws on it; StudioMenu
// raises it, and a page that changed such an object outside every command notes it here. The
// studio's concerns live and go with the studio, so a view that may outlive them guards its reach
// of them with a QPointer to this cue. Main thread.
#pragma once

#include <QObject>

#include <cstdint>

namespace ostrel {

class StudioChanges : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Rises after almost every command, so that views redraw even when only objects outside the
    // controllers changed.
    [[nodiscard]] std::int64_t tick() const { return m_tick; }

    // A window's live output started or stopped outside a command (seen by its go-live page):
    // `tick` rises so the menu bar and other windows redraw.
    void noteLiveChanged() { bump(); }
    // A settings pane stored something the studio's views show (a shortcut, the folder).
    void noteSettingsChanged() { bump(); }

signals:
    // Any field a view reads changed (the counter, the phase, the pages or a text).
    void changed();

protected:
    void bump()
    {
        ++m_tick;
        emit changed();
    }
    // A command ran; its own `changed` follows.
    void countCommand() { ++m_tick; }

private:
    std::int64_t m_tick = 0;
};

} // namespace ostrel
