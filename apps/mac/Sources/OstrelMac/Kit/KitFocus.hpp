// The kit's keyboard focus ring: a ring in the focus green laid just outside a control's own
// outline (its shape and radius), shown while the control has focus that came from the keyboard
// (Tab, Shift+Tab, or the arrow keys moving among a control's parts) and never for focus a click
// gave. A click on the control takes the ring away; a window that loses and regains activation
// gives it back as it was.
//
// The ring is a widget of its own laid over the control's surroundings, so it can reach past the
// control's edge without changing its size: it lives in the nearest scroll-area viewport or
// window around the control (so it is clipped as the control is when scrolled) and follows the
// control as it and its containers move. Main thread; nothing throws.
#pragma once

#include <QRectF>

#include <functional>

class QWidget;

namespace ostrel {

// A control's outline in its own coordinates: where the ring goes round.
struct FocusShape {
    QRectF rect;
    double radius = 0;
};

namespace KitFocus {

inline constexpr double ringGap = 1;
inline constexpr double ringWidth = 2;

// Gives `control` the ring; `shape` is asked again whenever the ring is placed.
void ring(QWidget& control, std::function<FocusShape()> shape);
// Whether `control` shows its ring now.
[[nodiscard]] bool showsRing(const QWidget& control);
// The outline moved inside the control (a slider's thumb): the ring follows.
void reshape(QWidget& control);
// Moves the focus to `target` as the keyboard does, ring included.
void moveTo(QWidget& target);
// Moves the focus, as moveTo does, `step` places from `from` among its shown and enabled siblings
// of its own class, in the order they were made: the arrow keys that walk among a control's parts
// (segments, tabs, rail rows). Past either end the focus stays.
void walk(QWidget& from, int step);

} // namespace KitFocus

} // namespace ostrel
