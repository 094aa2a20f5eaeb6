// The two desktop panels of the floating camera bubble: the bubble panel (a panel window holding
// the camera picture) and the toolbar panel (a panel window holding the bubble toolbar), and the
// record a studio window's bubble host keeps between its runs. The camera bubble is drawn only in
// the program picture, so nothing in the studio ever puts a window into these controllers: they
// are made empty and closed. The window classes say how a panel behaves once it holds one: it
// never takes the keyboard focus, a press on the picture drags the panel, and a press that moves
// it no more than the click slop is a click that puts it back.
//
// Main thread only; nothing throws.
#pragma once

#include "BubbleToolbarFace.hpp"
#include "Studio/LiveBubbleToolbar.hpp"

#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

namespace ostrel {

// A frameless tool window that is shown without being activated and never takes the focus.
class LivePanel final : public QWidget {
    Q_OBJECT
public:
    explicit LivePanel(QWidget* parent = nullptr);
    [[nodiscard]] bool canBecomeKey() const { return false; }
    [[nodiscard]] bool canBecomeMain() const { return false; }
};

// The picture inside the bubble panel; a press drags its window.
class LiveBubbleImage final : public QLabel {
    Q_OBJECT
public:
    explicit LiveBubbleImage(QWidget* parent = nullptr);

    std::function<void()> onDragBegan;
    std::function<void()> onDragEnded;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPointF> m_start;
    QPoint m_origin;
};

class LiveBubblePanel final : public QObject {
    Q_OBJECT
public:
    LiveBubblePanel();
    ~LiveBubblePanel() override;

    // Resets the drag and the applied record, then takes the panel window off the screen and
    // closes it; on an empty controller only the reset has an effect. Safe to call again.
    void close();
    // The panel window moved: reported through onMove once a drag has moved it far enough.
    void windowDidMove();
    // Puts a window into the controller; nothing in the studio does.
    void hold(LivePanel* panel, LiveBubbleImage* imageView);

    [[nodiscard]] LivePanel* panel() const { return m_panel; }
    [[nodiscard]] LiveBubbleImage* imageView() const { return m_imageView; }

    bool dragging = false;
    std::optional<QPointF> dragStart;
    std::string applied;
    std::function<void(const QRect& frame)> onMove;
    std::function<void()> onClick;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<LivePanel> m_panel;
    QPointer<LiveBubbleImage> m_imageView;
};

// The host's record between its runs: whether the toolbar was open and where the bubble was parked.
struct LiveBubbleHold {
    bool toolbarOpen = false;
    QRectF parked;
};

class LiveBubbleToolbarPanel final : public QObject {
    Q_OBJECT
public:
    LiveBubbleToolbarPanel();
    ~LiveBubbleToolbarPanel() override;

    // Takes the panel window off the screen and closes it; onPress stays.
    void close();
    void hold(LivePanel* panel, BubbleToolbarFace* host);

    [[nodiscard]] LivePanel* panel() const { return m_panel; }
    [[nodiscard]] BubbleToolbarFace* host() const { return m_host; }

    std::function<void(LiveBubbleToolbar::Control)> onPress;

private:
    QPointer<LivePanel> m_panel;
    QPointer<BubbleToolbarFace> m_host;
};

} // namespace ostrel
