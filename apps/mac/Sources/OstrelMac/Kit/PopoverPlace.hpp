// Where a popover opens beside the control that opened it: on the side asked for, or on the other
// one where the asked side would leave the control's window (or its screen, where the window
// passes the screen's edge), and moved sideways to stay inside. Main thread; nothing throws.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

namespace ostrel::PopoverPlace {

enum class Side { above, below };

// The top-left corner, in screen coordinates, for a popover of `size` `gap` away from `anchor`
// (the control's rectangle on screen) inside `bounds`.
[[nodiscard]] QPoint at(const QRect& anchor, QSize size, Side side, int gap, const QRect& bounds);
// The same for a control inside its window, as far as the window lies on the control's screen.
[[nodiscard]] QPoint beside(const QWidget& control, QSize size, Side side, int gap);
// Where the drop-down `menu` of `control` opens: under it, or over it where a menu hanging under it
// would leave the window (a button at the bottom of the smallest window).
[[nodiscard]] QPoint under(const QWidget& control, const QMenu& menu);

} // namespace ostrel::PopoverPlace
