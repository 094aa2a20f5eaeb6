// A redraw timeline that ticks only while its widget is shown in the key (active) window: the
// source strip's meters and the status chip's clock pause while another window is in front, so
// background windows do not redraw. Main thread.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QTimer;
class QWidget;

namespace ostrel {

class ActiveWindowTimer final : public QObject {
    Q_OBJECT
public:
    ActiveWindowTimer(QWidget& widget, int intervalMilliseconds, std::function<void()> tick);
    [[nodiscard]] bool isRunning() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Follows the widget to its current top-level window and starts or stops the timer.
    void follow();

    QWidget& m_widget;
    QPointer<QWidget> m_window;
    QTimer* m_timer;
};

} // namespace ostrel
