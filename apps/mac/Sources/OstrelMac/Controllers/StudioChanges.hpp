// The studio's one change cue: raised after every command and every change of a concern, also
// those that only touched a window's compositor, preview or source board, which have no signal of
// their own. A view that shows such objects redraws on it; StudioMenu raises it. Main thread.
#pragma once

#include <QObject>

namespace ostrel {

class StudioChanges : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Any field a view reads changed (the counter, the phase, the pages or a text).
    void changed();
};

} // namespace ostrel
