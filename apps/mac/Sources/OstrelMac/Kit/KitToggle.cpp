/*
 * Draws a switch or a check box with an optional label and leaves its value to the caller. A click
 * emits `toggleRequested` with the opposite of m_on; the value itself changes in setOn, which also
 * sends the knob's ease to the new end. paintEvent draws the switch from the ease's current value
 * and the check box from m_on. Painting and the focus ring both take their geometry from
 * controlRect, so the two stay aligned.
 */
#include "Kit/KitToggle.hpp"

#include "Kit/KitFocus.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/Paper.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QFontMetricsF>
#include <QEvent>
#include <QPainter>

#include <cmath>

namespace ostrel {

namespace {

constexpr QSizeF trackSize{34, 20};
constexpr double knobSide = 16;
constexpr double boxSide = 16;
constexpr double boxRadius = 5;
constexpr double gap = 8;

} // namespace

KitToggle::KitToggle(Kind kind, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_knob(new KitEase(this, ZephylTheme::springMilliseconds, /*spring=*/true))
{
    setText(label);
    setAccessibleName(label);
    setFont(ZephylTheme::font(13));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { emit toggleRequested(!m_on); });
    KitFocus::ring(*this, [this] {
        const QRectF control = controlRect();
        // Half the track's 20 pt height gives the ring a radius of 10, matching the capsule's
        // round ends.
        return FocusShape{control, m_kind == Kind::switchTrack ? control.height() / 2 : boxRadius};
    });
}

QRectF KitToggle::controlRect() const
{
    const QSizeF control = m_kind == Kind::switchTrack ? trackSize : QSizeF(boxSide, boxSide);
    return QRectF(QPointF(0, (height() - control.height()) / 2), control);
}

void KitToggle::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        KitPainting::setFaded(*this, !isEnabled());
    QAbstractButton::changeEvent(event);
}

void KitToggle::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    // Only a visible switch slides. The check box draws nothing from the ease, so its value just
    // has to agree with m_on.
    if (m_kind == Kind::switchTrack && isVisible())
        m_knob->setTarget(on);
    else
        m_knob->settle(on);
    update();
}

double KitToggle::knobPosition() const
{
    return m_knob->value();
}

void KitToggle::showEvent(QShowEvent* event)
{
    // A slide that was under way when the control was hidden does not resume: it shows at its end
    // value at once.
    m_knob->settle(m_on);
    QAbstractButton::showEvent(event);
}

QSize KitToggle::sizeHint() const
{
    const QSizeF control = m_kind == Kind::switchTrack ? trackSize : QSizeF(boxSide, boxSide);
    if (text().isEmpty())
        return control.toSize();
    const QFontMetricsF metrics(font());
    // Rounded up because toSize() rounds to nearest: a 40.3 pt label would otherwise lose a
    // fraction. With a switch it gives 34 + 8 + 41 = 83.
    return QSizeF(control.width() + gap + std::ceil(metrics.horizontalAdvance(text())),
        std::max(control.height(), std::ceil(metrics.height())))
        .toSize();
}

void KitToggle::paintEvent(QPaintEvent*)
{
    using namespace ZephylTheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF control = controlRect();
    const double labelLeft = control.width() + gap;
    if (m_kind == Kind::switchTrack) {
        const QRectF& track = control;
        // The colours take the clamped value, while the knob's place below takes the raw one, so a
        // spring that runs past its end moves the knob without upsetting the blend.
        const double t = std::clamp(m_knob->value(), 0.0, 1.0);
        KitPainting::capsule(painter, track, KitPainting::blend(Paper::switchOff(), signal(), t));
        // 34 - 16 - 4 = 14: the knob's left edge runs from 2 to 16, leaving 2 pt of track at
        // either end.
        const double travel = trackSize.width() - knobSide - 4;
        const QRectF knob(track.left() + 2 + travel * m_knob->value(), track.top() + 2, knobSide, knobSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(KitPainting::blend(muted(), onSignal(), t));
        painter.drawEllipse(knob);
    } else {
        KitPainting::roundedCard(painter, control, boxRadius, m_on ? signal() : QColor(Qt::transparent),
            m_on ? QColor(Qt::transparent) : faint(), 1.5);
        if (m_on)
            KitSymbols::draw(painter, KitSymbol::checkmark, control, 9, onSignal(), Weight::heavy);
    }
    if (!text().isEmpty()) {
        painter.setPen(text2());
        painter.drawText(QRectF(labelLeft, 0, width() - labelLeft, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

} // namespace ostrel
