/*
 * Draws the shared rounded shapes, mixes colours, fades disabled widgets and runs the eased 0 to 1
 * value behind hover and selection changes. KitEase stores its progress and asks its widget to
 * repaint; the widget's paint code then reads value() and usually turns it into a colour or
 * position.
 */
#include "Kit/KitPainting.hpp"

#include "Kit/ZephylTheme.hpp"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>

namespace ostrel {

void KitPainting::roundedCard(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
    const QColor& edge, double width)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect, radius, radius);
    }
    if (edge.alpha() > 0 && width > 0) {
        // A pen straddles its path, so the path moves in by half the width: a 1 pt border on
        // radius 8 follows radius 7.5 and its outer side meets `rect`.
        const double half = width / 2;
        const QRectF inner = rect.adjusted(half, half, -half, -half);
        painter.setPen(QPen(edge, width));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(inner, std::max(0.0, radius - half), std::max(0.0, radius - half));
    }
    painter.restore();
}

void KitPainting::capsule(QPainter& painter, const QRectF& rect, const QColor& fill)
{
    // Half the shorter side makes the short ends full half circles: 40 by 20 gives radius 10.
    const double radius = std::min(rect.width(), rect.height()) / 2;
    roundedCard(painter, rect, radius, fill, Qt::transparent);
}

QColor KitPainting::blend(const QColor& from, const QColor& to, double t)
{
    // `t` is not clamped, and a spring ease passes 1 for a moment, which can push a channel out of
    // range.
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(static_cast<float>(mix(from.redF(), to.redF())),
        static_cast<float>(mix(from.greenF(), to.greenF())), static_cast<float>(mix(from.blueF(), to.blueF())),
        static_cast<float>(mix(from.alphaF(), to.alphaF())));
}

void KitPainting::setFaded(QWidget& widget, bool faded)
{
    // The effect's presence is the faded state, so a repeated call changes nothing.
    auto* current = qobject_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect());
    if (faded == (current != nullptr))
        return;
    if (!faded) {
        // Qt deletes the old effect when another, or null, is set.
        widget.setGraphicsEffect(nullptr);
        return;
    }
    auto* layer = new QGraphicsOpacityEffect(&widget);
    layer->setOpacity(ZephylTheme::disabledOpacity);
    widget.setGraphicsEffect(layer);
}

KitEase::KitEase(QWidget* widget, int milliseconds, bool spring)
    : QObject(widget)
    , m_widget(widget)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(milliseconds);
    // A slight overshoot stands for the spring of the switch knob.
    m_animation->setEasingCurve(spring ? QEasingCurve(QEasingCurve::OutBack) : QEasingCurve(QEasingCurve::OutCubic));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_value = value.toDouble();
        m_widget->update();
    });
}

void KitEase::setTarget(bool on)
{
    if (on == m_target && m_animation->state() != QAbstractAnimation::Running)
        return;
    m_target = on;
    m_animation->stop();
    // Starting from the present value avoids a jump: a hover that ends at 0.6 eases from 0.6 back
    // to 0.
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(on ? 1.0 : 0.0);
    m_animation->start();
}

void KitEase::settle(bool on)
{
    // Stopped first, so that no later step overwrites the settled value.
    m_animation->stop();
    m_target = on;
    m_value = on ? 1.0 : 0.0;
    m_widget->update();
}

} // namespace ostrel
