// Drawing helpers the kit controls share: rounded shapes with a border stroked inside their edge,
// and the eased hover and selection changes. Main thread; nothing throws.
#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>

class QPainter;
class QVariantAnimation;
class QWidget;

namespace ostrel::KitPainting {

// Fills the rounded rectangle `rect` with `fill` (nothing for a transparent colour) and strokes a
// `width`-point border in `edge` inside its edge.
void roundedCard(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& edge,
    double width = 1.0);
void capsule(QPainter& painter, const QRectF& rect, const QColor& fill);
// Blends `from` into `to` by `t` (0 to 1).
[[nodiscard]] QColor blend(const QColor& from, const QColor& to, double t);
// While `faded`, `widget` and its children are drawn as one layer at the theme's disabled
// opacity, so shapes that lie over each other (a knob on its track, a label on its pill) fade
// together instead of showing through each other. Controls call it on every change of their
// enabled state.
void setFaded(QWidget& widget, bool faded);

} // namespace ostrel::KitPainting

namespace ostrel {

// A value from 0 to 1 that eases towards its target and repaints its widget on every step; the
// hover fill, the selection pill and the switch knob move with it.
class KitEase final : public QObject {
    Q_OBJECT
public:
    KitEase(QWidget* widget, int milliseconds, bool spring = false);
    void setTarget(bool on);
    // Jumps to the target without easing (first show, tests).
    void settle(bool on);
    [[nodiscard]] double value() const { return m_value; }

private:
    QWidget* m_widget;
    QVariantAnimation* m_animation;
    double m_value = 0;
    bool m_target = false;
};

} // namespace ostrel
