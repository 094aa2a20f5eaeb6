#include "Kit/PopoverPlace.hpp"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ostrel {

QPoint PopoverPlace::at(const QRect& anchor, QSize size, Side side, int gap, const QRect& screen)
{
    const int above = anchor.top() - gap - size.height();
    const int below = anchor.bottom() + 1 + gap;
    int y = side == Side::above ? above : below;
    if (side == Side::above && above < screen.top())
        y = below;
    else if (side == Side::below && below + size.height() > screen.bottom() + 1 && above >= screen.top())
        y = above;
    const int x = std::max(screen.left(), std::min(anchor.left(), screen.right() + 1 - size.width()));
    return {x, y};
}

QPoint PopoverPlace::beside(const QWidget& control, QSize size, Side side, int gap)
{
    const QRect anchor(control.mapToGlobal(QPoint()), control.size());
    const QScreen* screen = control.screen();
    if (!screen)
        return side == Side::above ? QPoint(anchor.left(), anchor.top() - gap - size.height())
                                   : QPoint(anchor.left(), anchor.bottom() + 1 + gap);
    return at(anchor, size, side, gap, screen->availableGeometry());
}

} // namespace ostrel
