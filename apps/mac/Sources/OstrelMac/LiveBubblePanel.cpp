/*
 * Turns presses on the bubble picture into window moves, clicks and drag callbacks, and lets two
 * controllers hold and tear down their panel windows. The picture moves its window itself; the
 * bubble controller learns of this through an event filter and passes it on only while dragging
 * and dragStart are set. A held window belongs to its controller, which deletes it on close.
 */
#include "LiveBubblePanel.hpp"

#include <QEvent>
#include <QMouseEvent>

#include <cmath>

namespace ostrel {

LivePanel::LivePanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

LiveBubbleImage::LiveBubbleImage(QWidget* parent)
    : QLabel(parent)
{
}

void LiveBubbleImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QLabel::mousePressEvent(event);
    // Positions are global because the window moves under the pointer, which would shift local
    // ones. A set m_start also tells the move and release handlers that a press is under way.
    m_start = event->globalPosition();
    // Moves are counted from this fixed origin, not step by step, so rounding does not add up:
    // pressed at (500, 300) with the window at (100, 100), a pointer at (530, 310) puts it at
    // (130, 110).
    m_origin = window() ? window()->pos() : QPoint();
    if (onDragBegan)
        onDragBegan();
    event->accept();
}

void LiveBubbleImage::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_start)
        return QLabel::mouseMoveEvent(event);
    // The window follows the pointer for as long as the button is held.
    if (QWidget* panel = window())
        panel->move(m_origin + (event->globalPosition() - *m_start).toPoint());
    event->accept();
}

void LiveBubbleImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_start)
        return QLabel::mouseReleaseEvent(event);
    const QPointF moved = event->globalPosition() - *m_start;
    m_start.reset();
    // The straight distance from press to release decides, not the path: a move of (3, 4) counts
    // as 5. A press ends in onClick or onDragEnded, not both.
    if (LiveBubbleToolbar::pressIsClick(std::hypot(moved.x(), moved.y()))) {
        // A click moves the window back by the few points the press moved it.
        if (QWidget* panel = window())
            panel->move(m_origin);
        if (onClick)
            onClick();
    } else if (onDragEnded) {
        onDragEnded();
    }
    event->accept();
}

LiveBubblePanel::LiveBubblePanel() = default;

LiveBubblePanel::~LiveBubblePanel()
{
    close();
}

void LiveBubblePanel::hold(LivePanel* panel, LiveBubbleImage* imageView)
{
    m_panel = panel;
    m_imageView = imageView;
    if (panel)
        panel->installEventFilter(this);
}

void LiveBubblePanel::close()
{
    // The drag is reset first so that a move sent while the window closes is not reported. Since
    // deleteLater waits for the event loop, the panel's own handlers may call this.
    dragging = false;
    dragStart.reset();
    applied.clear();
    if (m_panel) {
        m_panel->hide();
        m_panel->close();
        m_panel->deleteLater();
    }
    m_panel = nullptr;
    m_imageView = nullptr;
}

bool LiveBubblePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel && event->type() == QEvent::Move)
        windowDidMove();
    return QObject::eventFilter(watched, event);
}

void LiveBubblePanel::windowDidMove()
{
    if (!dragging || !dragStart || !m_panel)
        return;
    // The frame's corner is compared with dragStart, which must be in the same screen coordinates:
    // from (100, 100) to (112, 95) is tested as 12 and -5.
    const QRect frame = m_panel->frameGeometry();
    if (LiveBubbleToolbar::reportsDrag(frame.x() - dragStart->x(), frame.y() - dragStart->y()) && onMove)
        onMove(frame);
}

LiveBubbleToolbarPanel::LiveBubbleToolbarPanel() = default;

LiveBubbleToolbarPanel::~LiveBubbleToolbarPanel()
{
    close();
}

void LiveBubbleToolbarPanel::hold(LivePanel* panel, BubbleToolbarFace* host)
{
    m_panel = panel;
    m_host = host;
}

void LiveBubbleToolbarPanel::close()
{
    if (m_panel) {
        m_panel->hide();
        m_panel->close();
        m_panel->deleteLater();
    }
    m_panel = nullptr;
    m_host = nullptr;
}

} // namespace ostrel
