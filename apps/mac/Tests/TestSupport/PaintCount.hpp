// Counts the paint events a widget gets, for tests that check a view draws nothing that did not
// change.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace ostrel::testing {

class PaintCount final : public QObject {
public:
    explicit PaintCount(QWidget& widget) : QObject(&widget) { widget.installEventFilter(this); }
    [[nodiscard]] int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_count = 0;
};

} // namespace ostrel::testing
