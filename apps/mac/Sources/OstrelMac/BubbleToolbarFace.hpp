// The face of the floating bubble's toolbar: one dark row of small buttons for the bubble's shape,
// size, outline, mirroring, visibility, cutout quality and corner, with the size readout in the
// middle. It shows the chrome it is given and reports presses; it changes nothing itself. The
// toolbar panel is never opened in the studio, so the face is never on screen. Main thread.
#pragma once

#include "Studio/LiveBubbleToolbar.hpp"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <map>

class QLabel;

namespace ostrel {

// One button of the face: its glyph on a rounded plate that is filled while the button is on.
class BubbleToolbarButton final : public QAbstractButton {
    Q_OBJECT
public:
    BubbleToolbarButton(LiveBubbleToolbar::Control control, int width, QWidget* parent);
    [[nodiscard]] LiveBubbleToolbar::Control control() const { return m_control; }
    [[nodiscard]] bool isOn() const { return m_on; }
    void show(const LiveBubbleToolbar::Chrome& chrome);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawGlyph(QPainter& painter, const QRectF& box, const QColor& ink) const;

    LiveBubbleToolbar::Control m_control;
    int m_width;
    bool m_on = false;
    bool m_hidden = false; // the bubble is hidden: the hide button shows the open eye
};

class BubbleToolbarFace final : public QWidget {
    Q_OBJECT
public:
    using Press = std::function<void(LiveBubbleToolbar::Control)>;

    BubbleToolbarFace(LiveBubbleToolbar::Chrome chrome, Press press, QWidget* parent = nullptr);

    void setChrome(const LiveBubbleToolbar::Chrome& chrome);
    [[nodiscard]] const LiveBubbleToolbar::Chrome& chrome() const { return m_chrome; }
    [[nodiscard]] BubbleToolbarButton* button(LiveBubbleToolbar::Control control) const;
    [[nodiscard]] QLabel* sizeReadout() const { return m_size; }
    [[nodiscard]] QSize sizeHint() const override;

    // Whether the button of `control` is on for `chrome`: shape, outline, flip and hide controls
    // whose title the chrome marks with "●".
    [[nodiscard]] static bool isOn(LiveBubbleToolbar::Control control, const LiveBubbleToolbar::Chrome& chrome);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LiveBubbleToolbar::Chrome m_chrome;
    Press m_press;
    std::map<LiveBubbleToolbar::Control, BubbleToolbarButton*> m_buttons;
    QLabel* m_size;
};

} // namespace ostrel
