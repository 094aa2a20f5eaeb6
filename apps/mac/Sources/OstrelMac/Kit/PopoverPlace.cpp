/*
 * Works out a popover's top-left corner in screen coordinates. The arithmetic sits in at(), which
 * knows only rectangles; beside() feeds it a control's global rectangle and the visible part of
 * its window, and under() is beside() with a menu's size hint and no gap.
 */
#include "Kit/PopoverPlace.hpp"

#include <QMenu>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ostrel {

QPoint PopoverPlace::at(const QRect& anchor, QSize size, Side side, int gap, const QRect& bounds)
{
    const int above = anchor.top() - gap - size.height();
    // QRect::bottom() is top + height - 1, hence the 1: an anchor at 100, 20 high, with gap 4
    // gives 124.
    const int below = anchor.bottom() + 1 + gap;
    int y = side == Side::above ? above : below;
    if (side == Side::above && above < bounds.top())
        y = below;
    else if (side == Side::below && below + size.height() > bounds.bottom() + 1 && above >= bounds.top())
        y = above;
    // The left bound wins, so a popover wider than the bounds starts at their left edge.
    const int x = std::max(bounds.left(), std::min(anchor.left(), bounds.right() + 1 - size.width()));
    return {x, y};
}

QPoint PopoverPlace::beside(const QWidget& control, QSize size, Side side, int gap)
{
    const QRect anchor(control.mapToGlobal(QPoint()), control.size());
    const QWidget* window = control.window();
    const QRect inWindow(window->mapToGlobal(QPoint()), window->size());
    const QScreen* screen = control.screen();
    if (!screen)
        return at(anchor, size, side, gap, inWindow);
    // The part of the window on its screen; the screen alone for a window wholly off it.
    const QRect available = screen->availableGeometry();
    const QRect bounds = inWindow.intersected(available);
    return at(anchor, size, side, gap, bounds.isEmpty() ? available : bounds);
}

QPoint PopoverPlace::under(const QWidget& control, const QMenu& menu)
{
    return beside(control, menu.sizeHint(), Side::below, 0);
}

} // namespace ostrel
