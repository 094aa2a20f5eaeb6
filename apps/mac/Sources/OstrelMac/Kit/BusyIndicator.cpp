#include "Kit/BusyIndicator.hpp"

#include "Kit/ZephylTheme.hpp"

#include <QPainter>
#include <QPen>
#include <QTimer>

#include <cmath>

namespace ostrel {

BusyIndicator::BusyIndicator(double side, QWidget* parent) : QWidget(parent), m_side(side), m_timer(new QTimer(this))
{
    m_timer->setInterval(1000 / 30);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 12) % 360;
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BusyIndicator::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(m_side));
    return {side, side};
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double stroke = std::max(1.5, m_side / 8);
    const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    painter.setPen(QPen(ZephylTheme::withOpacity(ZephylTheme::muted(), 0.25), stroke));
    painter.drawEllipse(ring);
    QPen arc(ZephylTheme::muted(), stroke);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts angles in sixteenths of a degree, anticlockwise.
    painter.drawArc(ring, -m_angle * 16, 90 * 16);
}

void BusyIndicator::showEvent(QShowEvent*)
{
    m_timer->start();
}

void BusyIndicator::hideEvent(QHideEvent*)
{
    m_timer->stop();
}

} // namespace ostrel
