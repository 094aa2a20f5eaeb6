/*
 * Returns fixed colours and builds gradients along a line between corners of the given rectangle.
 * The two brand gradients share one set of stops and differ only in direction.
 */
#include "Kit/Paper.hpp"

#include "Kit/ZephylTheme.hpp"

namespace ostrel {

namespace {

// The end points are in the rectangle's own coordinates, so the gradient must be painted in that
// same system. A rectangle 100 by 50 at the origin gives a line from (0, 0) to (100, 50).
QLinearGradient diagonal(const QRectF& rect)
{
    return QLinearGradient(rect.topLeft(), rect.bottomRight());
}

void brandStops(QLinearGradient& gradient)
{
    gradient.setColorAt(0.0, ZephylTheme::blue());
    gradient.setColorAt(0.5, ZephylTheme::cyan());
    gradient.setColorAt(1.0, ZephylTheme::signal());
}

} // namespace

QColor Paper::track() { return QColor(0x2E, 0x31, 0x37); }
QColor Paper::switchOff() { return QColor(0x33, 0x36, 0x3C); }
QColor Paper::clip() { return QColor(0x3A, 0x3D, 0x44); }
QColor Paper::clipLight() { return QColor(0x4A, 0x4E, 0x56); }
QColor Paper::danger() { return QColor(0xFF, 0x8A, 0x82); }
QColor Paper::onAmber() { return QColor(0x24, 0x16, 0x00); }
QColor Paper::avatar() { return QColor(0x2A, 0x2D, 0x33); }
QColor Paper::floatFill() { return QColor(0x24, 0x27, 0x2C); }
QColor Paper::floatEdge() { return QColor(0x34, 0x37, 0x3D); }
// Derived from the theme's background, so it follows a change there, unlike the literal values
// above.
QColor Paper::glass() { return ZephylTheme::withOpacity(ZephylTheme::bg(), 0.82); }

QLinearGradient Paper::wallpaper(const QRectF& rect)
{
    QLinearGradient gradient = diagonal(rect);
    gradient.setColorAt(0.0, QColor(0x12, 0x3A, 0x8C));
    gradient.setColorAt(0.52, QColor(0x0C, 0x55, 0x66));
    gradient.setColorAt(1.0, QColor(0x13, 0x70, 0x3B));
    return gradient;
}

QLinearGradient Paper::brandDiagonal(const QRectF& rect)
{
    QLinearGradient gradient = diagonal(rect);
    brandStops(gradient);
    return gradient;
}

QLinearGradient Paper::brandVertical(const QRectF& rect)
{
    // The line runs straight down the left side, so the colour depends on the height alone and is
    // the same across each row.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    brandStops(gradient);
    return gradient;
}

QLinearGradient Paper::portrait(const QRectF& rect)
{
    QLinearGradient gradient = diagonal(rect);
    gradient.setColorAt(0.0, QColor(0x5B, 0x6B, 0x78));
    gradient.setColorAt(1.0, QColor(0x2D, 0x36, 0x40));
    return gradient;
}

} // namespace ostrel
