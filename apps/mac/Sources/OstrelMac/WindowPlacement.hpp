// Where a window of the studio's own (the prompter, Software Update) opens: over the studio
// window that asked for it, and wholly inside the screen that holds that window, whatever the
// window manager would choose. Main thread; nothing throws.
#pragma once

#include <QRect>

class QWidget;

namespace ostrel::WindowPlacement {

// The frame for a window of `size` over `studio`: centred across it, its top a quarter of the
// spare height down, then moved (and, if larger, shrunk) to lie inside `screen`, the available
// area of the screen that holds the studio window.
[[nodiscard]] QRect over(const QRect& studio, const QSize& size, const QRect& screen);

// Moves `window` over `studio` (none: over the primary screen) inside the studio's screen, before
// it is shown.
void place(QWidget& window, const QWidget* studio);

} // namespace ostrel::WindowPlacement
