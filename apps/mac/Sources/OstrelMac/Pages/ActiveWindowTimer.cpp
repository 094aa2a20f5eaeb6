/*
 * Runs a repeating timer only while a widget is visible in the active window, by filtering the
 * events of the widget and its window and deciding afresh in follow.
 */
#include "Pages/ActiveWindowTimer.hpp"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace ostrel {

// The widget is the parent, so the timer goes when the widget does.
ActiveWindowTimer::ActiveWindowTimer(QWidget& widget, int intervalMilliseconds, std::function<void()> tick)
    : QObject(&widget)
    , m_widget(widget)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(intervalMilliseconds);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, std::move(tick));
    widget.installEventFilter(this);
    follow();
}

bool ActiveWindowTimer::isRunning() const
{
    return m_timer->isActive();
}

bool ActiveWindowTimer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (watched == &m_widget || watched == m_window)
            follow();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ActiveWindowTimer::follow()
{
    QWidget* window = m_widget.window();
    if (window != m_window) {
        // When the widget is its own window, the filter set in the constructor must stay, or its
        // events would be lost.
        if (m_window && m_window != &m_widget)
            m_window->removeEventFilter(this);
        m_window = window;
        if (m_window && m_window != &m_widget)
            m_window->installEventFilter(this);
    }
    // A running timer is not started again, since that would restart its interval and put off the
    // next tick.
    const bool run = m_widget.isVisible() && m_window && m_window->isActiveWindow();
    if (run && !m_timer->isActive())
        m_timer->start();
    else if (!run)
        m_timer->stop();
}

} // namespace ostrel
