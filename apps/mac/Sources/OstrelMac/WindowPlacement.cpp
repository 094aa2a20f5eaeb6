/*
 * Computes a window's frame from plain rectangles in over(), and applies it to real widgets and
 * screens in place().
 */
#include "WindowPlacement.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ostrel {

QRect WindowPlacement::over(const QRect& studio, const QSize& size, const QRect& screen)
{
    // Shrinking first keeps the upper bounds of the clamps below from falling under the lower
    // ones. A 440 by 240 window over a 1000 by 800 studio at (100, 100) lands at x = 100 + 560 / 2
    // = 380 and y = 100 + 560 / 4 = 240.
    const int width = std::min(size.width(), screen.width());
    const int height = std::min(size.height(), screen.height());
    const int x = studio.x() + (studio.width() - width) / 2;
    const int y = studio.y() + (studio.height() - height) / 4;
    return {std::clamp(x, screen.x(), screen.x() + screen.width() - width),
        std::clamp(y, screen.y(), screen.y() + screen.height() - height), width, height};
}

void WindowPlacement::place(QWidget& window, const QWidget* studio)
{
    QScreen* screen = studio ? studio->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = over(studio ? studio->frameGeometry() : area, window.size().expandedTo(window.minimumSizeHint()), area);
    window.resize(frame.size());
    window.move(frame.topLeft());
}

} // namespace ostrel
