// Where a popover opens beside the control that opened it: on the side asked for, or on the other
// one where the asked side would leave the control's screen, and moved sideways to stay on it.
// Main thread; nothing throws.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace ostrel::PopoverPlace {

enum class Side { above, below };

// The top-left corner, in screen coordinates, for a popover of `size` `gap` away from `anchor`
// (the control's rectangle on screen) inside `screen` (the screen's available area).
[[nodiscard]] QPoint at(const QRect& anchor, QSize size, Side side, int gap, const QRect& screen);
// The same for a control on its own screen; the asked side where the control has no screen.
[[nodiscard]] QPoint beside(const QWidget& control, QSize size, Side side, int gap);

} // namespace ostrel::PopoverPlace
