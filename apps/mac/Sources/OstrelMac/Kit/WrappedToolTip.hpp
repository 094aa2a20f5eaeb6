// A tip that wraps: Qt shows a plain-text tip on one line, however long, so a sentence that
// carries a long program line (ffmpeg's) would stand wider than the screen. Installed on a
// widget, this shows the widget's own tip as wrapped rich text, about eighty characters wide, with
// a break allowed inside a word too long for a line; the widget's toolTip() stays the plain
// sentence. Main thread; nothing throws.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace ostrel {

class WrappedToolTip final : public QObject {
    Q_OBJECT
public:
    // Owned by `widget`; one per widget.
    static void install(QWidget& widget);

    // The tip as shown: escaped, wrapped rich text.
    [[nodiscard]] static QString shown(const QString& tip);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace ostrel
