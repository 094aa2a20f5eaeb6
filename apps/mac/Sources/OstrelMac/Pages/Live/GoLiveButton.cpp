/*
 * Paints the publish button and turns a press into a start or a stop. setState keeps
 * GoLiveChrome's reading of the page's flags in m_reading, and size, painting and press all work
 * from that stored reading. A 50 ms timer runs in every phase but idle and advances m_frame, from
 * which the spinner's angle and the dot's pulse are computed.
 */
#include "Pages/Live/GoLiveButton.hpp"

#include "Kit/KitPainting.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>
#include <numbers>

namespace ostrel {

namespace {

constexpr double faceHeight = 36;
constexpr double margin = 18;
constexpr double markSide = 14;
constexpr double gap = 8;
constexpr double radius = 9;

QFont labelFont()
{
    return ZephylTheme::font(14, ZephylTheme::Weight::bold);
}

} // namespace

GoLiveButton::GoLiveButton(std::function<void()> onStart, std::function<void()> onStop, QWidget* parent)
    : QAbstractButton(parent)
    , m_onStart(std::move(onStart))
    , m_onStop(std::move(onStop))
    , m_hover(new KitEase(this, ZephylTheme::easeMilliseconds))
    , m_spin(new QTimer(this))
{
    setObjectName("goLiveButton");
    setCursor(Qt::PointingHandCursor);
    m_spin->setInterval(50);
    connect(m_spin, &QTimer::timeout, this, [this] {
        ++m_frame;
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &GoLiveButton::press);
    setState(false, false, false, {});
}

void GoLiveButton::setState(bool starting, bool publishing, bool canStart, const QString& help)
{
    m_reading = GoLiveChrome::reading(starting, publishing, canStart);
    const GoLivePhase phase = m_reading.resolved();
    setEnabled(m_reading.enabled);
    setToolTip(help);
    setAccessibleName(phase == GoLivePhase::live ? "Stop publish" : "Start publish");
    setAccessibleDescription(QString::fromStdString(m_reading.label));
    // setState comes with each page redraw, so a timer that already runs is left alone: starting
    // it again would put the next frame off by another 50 ms.
    if (phase == GoLivePhase::idle)
        m_spin->stop();
    else if (!m_spin->isActive())
        m_spin->start();
    // sizeHint depends on the label, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void GoLiveButton::press()
{
    // An empty action equals neither start nor stop, so both branches are skipped and the press
    // has no effect.
    const std::optional<GoLiveAction> action = GoLiveChrome::action(m_reading.resolved(), m_reading.enabled);
    if (action == GoLiveAction::start && m_onStart)
        m_onStart();
    else if (action == GoLiveAction::stop && m_onStop)
        m_onStop();
}

QSize GoLiveButton::sizeHint() const
{
    // A label 50.3 wide gives 36 + 14 + 8 + 50.3 = 108.3, rounded up to 109 so that the text still
    // fits.
    const double label = QFontMetricsF(labelFont()).horizontalAdvance(QString::fromStdString(m_reading.label));
    return {static_cast<int>(std::ceil(margin * 2 + markSide + gap + label)), static_cast<int>(faceHeight)};
}

void GoLiveButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const GoLivePhase phase = m_reading.resolved();
    QRectF face(0, (height() - faceHeight) / 2, width(), faceHeight);
    if (isDown()) {
        painter.setOpacity(0.85);
        // Moving the origin to the centre and back makes the face shrink about its middle, not
        // towards the top left corner.
        const QPointF centre = face.center();
        painter.translate(centre);
        painter.scale(0.97, 0.97);
        painter.translate(-centre);
    }
    QColor fill = enabled ? ZephylTheme::tally() : ZephylTheme::raised();
    if (enabled)
        fill = KitPainting::blend(fill, fill.lighter(106), m_hover->value());
    const QColor edge = phase == GoLivePhase::live ? ZephylTheme::withOpacity(Qt::white, 0.35) : QColor(Qt::transparent);
    KitPainting::roundedCard(painter, face, radius, fill, edge);

    const QColor ink = enabled ? QColor(Qt::white) : ZephylTheme::faint();
    const QString label = QString::fromStdString(m_reading.label);
    const double labelWidth = QFontMetricsF(labelFont()).horizontalAdvance(label);
    const double left = face.center().x() - (markSide + gap + labelWidth) / 2;
    const QRectF mark(left, face.center().y() - markSide / 2, markSide, markSide);
    switch (phase) {
    case GoLivePhase::idle:
        KitSymbols::draw(painter, KitSymbol::radioWaves, mark, 14, ink, ZephylTheme::Weight::bold);
        break;
    case GoLivePhase::starting: {
        painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles counterclockwise in sixteenths of a degree, so the minus turns the
        // spinner clockwise. At 30 degrees a frame, a turn takes 12 frames or 600 ms.
        painter.drawArc(mark.adjusted(1.5, 1.5, -1.5, -1.5), -(m_frame * 30 % 360) * 16, 270 * 16);
        break;
    }
    case GoLivePhase::live: {
        // The absolute cosine repeats every 20 frames, one second: opacity is 1.0 at frame 0, 0.55
        // at frame 10 and 1.0 again at frame 20.
        const double pulse = 0.55 + 0.45 * std::abs(std::cos(m_frame * 0.05 * std::numbers::pi));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZephylTheme::withOpacity(ink, pulse));
        painter.drawEllipse(mark.center(), 3.5, 3.5);
        break;
    }
    }
    painter.setPen(ink);
    painter.setFont(labelFont());
    painter.drawText(QRectF(mark.right() + gap, face.top(), labelWidth + 1, face.height()),
        Qt::AlignLeft | Qt::AlignVCenter, label);
}

void GoLiveButton::enterEvent(QEnterEvent*)
{
    m_hover->setTarget(true);
}

void GoLiveButton::leaveEvent(QEvent*)
{
    m_hover->setTarget(false);
}

bool GoLiveButton::hitButton(const QPoint& pos) const
{
    // Only the rounded face takes a press. In a widget 40 high it spans y 2 to 38; the strips
    // above and below and the cut corners do not count.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, (height() - faceHeight) / 2, width(), faceHeight), radius, radius);
    return shape.contains(QPointF(pos));
}

} // namespace ostrel
