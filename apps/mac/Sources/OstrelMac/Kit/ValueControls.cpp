/*
 * Draws a slider and two titled rows, and turns input into requests. On the slider, the mouse goes
 * through drag() and snapped() and the arrow keys through increment() and decrement(), and all of
 * them end in valueRequested without touching m_value. The owner answers with setValue(), which
 * stores the number and repaints. Painting and the focus ring both take the thumb's place from
 * thumbRect(), which rests on fraction(), so the two agree.
 */
#include "Kit/ValueControls.hpp"

#include "Kit/KitFocus.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/Paper.hpp"
#include "Kit/StatusDisplays.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

constexpr double sliderHeight = 16;
constexpr double thumb = 16;
constexpr double trackHeight = 4;

// NaN needs its own test because std::clamp would hand it back unchanged.
double clampUnit(double t)
{
    if (std::isnan(t))
        return 0;
    return std::clamp(t, 0.0, 1.0);
}

} // namespace

PaperSlider::PaperSlider(double value, double lower, double upper, double step, const QColor& tint,
    const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_value(value)
    , m_lower(lower)
    , m_upper(upper)
    , m_step(step)
    , m_tint(tint)
{
    setAccessibleName(label);
    setFixedHeight(static_cast<int>(sliderHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(40);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The shape is given as a function because the thumb's place depends on the value, the range
    // and the width; setValue() and setRange() call reshape after changing the first two.
    KitFocus::ring(*this, [this] { return FocusShape{thumbRect(), thumb / 2}; });
}

// The value is stored as given, even outside the range; fraction() does the limiting when the
// slider is drawn.
void PaperSlider::setValue(double value)
{
    m_value = value;
    setAccessibleDescription(QString::asprintf("%.2f", value));
    KitFocus::reshape(*this);
    update();
}

void PaperSlider::setRange(double lower, double upper)
{
    if (lower == m_lower && upper == m_upper)
        return;
    m_lower = lower;
    m_upper = upper;
    KitFocus::reshape(*this);
    update();
}

// The thumb's left edge travels over the width less one thumb, so it stays inside the widget: 100
// wide at fraction 0.5 puts it at 42, with its centre at 50.
QRectF PaperSlider::thumbRect() const
{
    return QRectF((usableWidth() - thumb) * fraction(), 0, thumb, thumb);
}

void PaperSlider::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        KitPainting::setFaded(*this, !isEnabled());
    QWidget::changeEvent(event);
}

double PaperSlider::usableWidth() const
{
    return width() <= 1 ? 1.0 : static_cast<double>(width());
}

double PaperSlider::fraction() const
{
    // Written as a negated comparison so that a NaN bound also counts as an empty range, as does
    // an upper bound at or below the lower.
    if (!(m_upper - m_lower > 0) || !std::isfinite(m_value))
        return 0;
    return clampUnit((m_value - m_lower) / (m_upper - m_lower));
}

// The inverse of thumbRect(). With width 100, range 0 to 1 and step 0.05, x = 60 gives (60 - 8) /
// 84 = 0.619, which is 12.38 steps, rounded to 12, so 0.6. The lower bound must not exceed the
// upper, as std::clamp requires.
double PaperSlider::snapped(double x, double width, double lower, double upper, double step)
{
    double t = x - thumb / 2;
    // On a slider hardly wider than its thumb there is no travel to divide by; the offset in
    // pixels is then simply limited to 0 to 1.
    if (width - thumb > 1)
        t /= width - thumb;
    t = clampUnit(t);
    double v = lower + t * (upper - lower);
    if (step > 0)
        v = step * std::round(v / step);
    // Rounding can pass a bound that is off the grid: with step 0.5 and upper 2.3, the top rounds
    // to 2.5 and comes back to 2.3.
    return std::clamp(v, lower, upper);
}

double PaperSlider::adjustStep() const
{
    return m_step > 0 ? m_step : (m_upper - m_lower) / 20;
}

void PaperSlider::increment()
{
    emit valueRequested(std::min(m_value + adjustStep(), m_upper));
}

void PaperSlider::decrement()
{
    emit valueRequested(std::max(m_value - adjustStep(), m_lower));
}

void PaperSlider::drag(double x)
{
    if (!isEnabled())
        return;
    emit valueRequested(snapped(x, usableWidth(), m_lower, m_upper, m_step));
}

void PaperSlider::mousePressEvent(QMouseEvent* event)
{
    drag(event->position().x());
}

void PaperSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        drag(event->position().x());
}

void PaperSlider::keyPressEvent(QKeyEvent* event)
{
    // Keys other than the arrows go to QWidget, which ignores them so that the parent can handle
    // them.
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Up)
        increment();
    else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Down)
        decrement();
    else
        QWidget::keyPressEvent(event);
}

void PaperSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = usableWidth();
    const double f = fraction();
    const double middle = sliderHeight / 2;
    KitPainting::capsule(painter, QRectF(0, middle - trackHeight / 2, w, trackHeight), Paper::track());
    // The fill is at least as wide as it is high, so its round ends keep their shape near 0. Its
    // end is hidden under the thumb at every fraction.
    KitPainting::capsule(painter, QRectF(0, middle - trackHeight / 2, std::max(w * f, trackHeight), trackHeight), m_tint);
    const QRectF knob = thumbRect();
    painter.setPen(Qt::NoPen);
    // A half-transparent disc, one unit lower and slightly larger than the thumb, serves as its
    // shadow and must be drawn before it.
    painter.setBrush(QColor(0, 0, 0, 128));
    painter.drawEllipse(knob.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(ZephylTheme::text());
    painter.drawEllipse(knob);
}

SliderRow::SliderRow(const QString& title, const QString& shown, double value, double lower, double upper,
    double step, const QColor& tint, double spacing, QWidget* parent)
    : QWidget(parent)
    , m_shown(new QLabel(shown, this))
    , m_slider(new PaperSlider(value, lower, upper, step, tint, title, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(spacing));
    auto* line = new QHBoxLayout;
    auto* name = new QLabel(title, this);
    name->setFont(ZephylTheme::font(13));
    QPalette colours = name->palette();
    colours.setColor(QPalette::WindowText, ZephylTheme::text());
    name->setPalette(colours);
    m_shown->setObjectName("sliderRowValue");
    m_shown->setFont(ZephylTheme::monoFont(12));
    m_shown->setPalette(colours);
    line->addWidget(name);
    line->addStretch(1);
    line->addWidget(m_shown);
    column->addLayout(line);
    column->addWidget(m_slider);
    connect(m_slider, &PaperSlider::valueRequested, this, &SliderRow::valueRequested);
}

// The row does no formatting, so the caller must pass a number and a text that match.
void SliderRow::setValue(double value, const QString& shown)
{
    m_slider->setValue(value);
    m_shown->setText(shown);
}

SwitchRow::SwitchRow(const QString& title, bool on, double height, QWidget* parent)
    : QWidget(parent)
    , m_toggle(new KitToggle(KitToggle::Kind::switchTrack))
{
    m_toggle->setAccessibleName(title);
    m_toggle->setOn(on);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new InspectorRow(title, height, m_toggle, this));
    setAccessibleName(title);
    // Connected after the initial setOn, so the starting state cannot go out as a request.
    connect(m_toggle, &KitToggle::toggleRequested, this, &SwitchRow::setRequested);
}

void SwitchRow::setOn(bool on)
{
    m_toggle->setOn(on);
}

} // namespace ostrel
