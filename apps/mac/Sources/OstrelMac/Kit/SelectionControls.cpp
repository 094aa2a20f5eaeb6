/*
 * Two selectors built from one private button class: a strip of tabs with an underline, and a
 * segmented track with a sliding pill. A click or Space only emits picked(); the highlight moves
 * when the owner calls setSelection(). The buttons draw through a function their owner installs,
 * while the track and the pill are painted by the segment widget itself, beneath its child
 * buttons. In the segment widget the pill and the label colours ease separately, the pill from
 * m_from and m_progress, the colours through each button's own ease.
 */
#include "Kit/SelectionControls.hpp"

#include "Kit/KitFocus.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <functional>

namespace ostrel {

namespace {

using ZephylTheme::Weight;

// One tab or segment: a plain button that draws its own label; the owner tells it whether it is
// the selected one, and a segment eases its label colour with `ink`.
class SelectionButton final : public QAbstractButton {
public:
    SelectionButton(const QString& title, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCursor(Qt::PointingHandCursor);
    }

    bool selected = false;
    // Stays null for tabs; the segments' draw function dereferences it, so it is set before that
    // function is installed.
    KitEase* ink = nullptr;
    // Must be set before the first paint, since calling an empty std::function throws.
    std::function<void(QPainter&, SelectionButton&)> draw;
    QSize hint;
    QSize smallest;

    QSize sizeHint() const override { return hint; }
    QSize minimumSizeHint() const override { return smallest; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        draw(painter, *this);
    }

    // The arrow keys walk to the neighbouring tab or segment; Space picks, as on any button.
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        // Left and Up step back, Right and Down step forward; any other key gives 0 and goes to
        // the base class, which handles Space.
        const int step = key == Qt::Key_Left || key == Qt::Key_Up ? -1 : key == Qt::Key_Right || key == Qt::Key_Down ? 1 : 0;
        if (step == 0)
            QAbstractButton::keyPressEvent(event);
        else
            KitFocus::walk(*this, step);
    }
};

constexpr double tabRingPadding = 6;
constexpr double tabRingRadius = 6;
// Labels of a squeezed segment shrink to this part of their size before they are cut.
constexpr double smallestLabelScale = 0.8;

} // namespace

InspectorTabs::InspectorTabs(const QStringList& tabs, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(64);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(22, 0, 22, 0);
    row->setSpacing(20);
    for (int i = 0; i < tabs.size(); ++i) {
        auto* tab = new SelectionButton(tabs[i], this);
        tab->setObjectName(QStringLiteral("tab%1").arg(i));
        const QFontMetricsF metrics(ZephylTheme::font(13, Weight::semibold));
        // Measured in semibold, the selected weight, though unselected tabs draw in medium: the
        // width stays the same when the selection moves, so neighbouring tabs do not shift.
        tab->hint = QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(tabs[i]))), 64);
        tab->smallest = QSize(static_cast<int>(tab->hint.width() * smallestLabelScale), tab->hint.height());
        tab->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        tab->draw = [](QPainter& painter, SelectionButton& self) {
            painter.setFont(ZephylTheme::font(13, self.selected ? Weight::semibold : Weight::medium));
            painter.setPen(self.selected ? ZephylTheme::text() : ZephylTheme::muted());
            painter.drawText(self.rect(), Qt::AlignCenter | Qt::TextSingleLine, self.text());
            if (self.selected)
                painter.fillRect(QRectF(0, self.height() - 2, self.width(), 2), ZephylTheme::signal());
        };
        // The ring goes round the title, not down the strip's full height.
        KitFocus::ring(*tab, [tab] {
            // With a text height of 16 the ring is 22 high and starts 21 down the 64-point strip.
            const double text = QFontMetricsF(ZephylTheme::font(13, Weight::semibold)).height();
            const double height = text + tabRingPadding;
            return FocusShape{QRectF(-tabRingPadding, (tab->height() - height) / 2, tab->width() + 2 * tabRingPadding, height),
                tabRingRadius};
        });
        connect(tab, &QAbstractButton::clicked, this, [this, i] { emit picked(i); });
        row->addWidget(tab);
    }
    row->addStretch(1);
    new EdgeLine(EdgeLine::Edge::bottom, this);
}

void InspectorTabs::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        KitPainting::setFaded(*this, !isEnabled());
    QWidget::changeEvent(event);
}

// An empty index equals no position, so it clears the highlight from the whole strip. The list
// position has to match the number given to picked(), which relies on the tabs being found in the
// order they were created.
void InspectorTabs::setSelection(std::optional<int> index)
{
    m_selection = index;
    const auto tabs = findChildren<SelectionButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < tabs.size(); ++i) {
        SelectionButton* tab = tabs[i];
        tab->selected = index == i;
        tab->setAccessibleDescription(tab->selected ? QStringLiteral("selected") : QString());
        tab->update();
    }
}

SegmentMetrics segmentMetrics(SegmentSize size)
{
    switch (size) {
    case SegmentSize::bar: return {13, true, 14, 28, 9, 7};
    case SegmentSize::medium: return {12, false, 11, 26, 8, 6};
    case SegmentSize::small: return {12, false, 10, 24, 8, 6};
    case SegmentSize::wide: return {12, false, 8, 30, 9, 7};
    }
    // Reached only by a value outside the enumerators; it gives the medium metrics.
    return {12, false, 11, 26, 8, 6};
}

PaperSegment::PaperSegment(const QStringList& values, SegmentSize size, const QColor& fill, bool stretch,
    QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_fill(fill)
    , m_motion(new QVariantAnimation(this))
{
    const SegmentMetrics metrics = segmentMetrics(size);
    auto* row = new QHBoxLayout(this);
    // The pill takes a segment's geometry, so this margin is the rim of track that shows around
    // it.
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(0);
    setSizePolicy(stretch ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (int i = 0; i < values.size(); ++i) {
        auto* segment = new SelectionButton(values[i], this);
        segment->setObjectName(QStringLiteral("segment%1").arg(i));
        const QFontMetricsF fontMetrics(ZephylTheme::font(metrics.font, Weight::semibold));
        // A label 40 wide with an inset of 10 on each side asks for 60 and can be squeezed to 52
        // (40 * 0.8 + 20).
        const double natural = fontMetrics.horizontalAdvance(values[i]);
        segment->hint = QSize(static_cast<int>(std::ceil(natural + 2 * metrics.inset)), static_cast<int>(metrics.height));
        // Squeezed to its smallest, a segment still holds its label at the smallest scale.
        segment->smallest = QSize(static_cast<int>(std::ceil(natural * smallestLabelScale + 2 * metrics.inset)),
            static_cast<int>(metrics.height));
        segment->setSizePolicy(stretch ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
        segment->ink = new KitEase(segment, ZephylTheme::easeMilliseconds);
        // `metrics` is captured by value because the function runs long after the constructor's
        // local is gone.
        segment->draw = [this, metrics](QPainter& painter, SelectionButton& self) {
            const QRectF box = QRectF(self.rect());
            const Weight weight = self.selected ? Weight::semibold
                                                : (metrics.mediumWhenUnselected ? Weight::medium : Weight::regular);
            const double room = box.width() - 2 * metrics.inset;
            // Rounded down so that the font never exceeds the shared scale: size 13 at 0.9 is 11.7
            // and draws at 11. The elision below then cuts only what still does not fit.
            painter.setFont(ZephylTheme::font(std::floor(metrics.font * labelScale()), weight));
            painter.setPen(KitPainting::blend(ZephylTheme::muted(), ZephylTheme::text(), self.ink->value()));
            const QString shown = painter.fontMetrics().elidedText(self.text(), Qt::ElideRight, static_cast<int>(room));
            painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown);
        };
        KitFocus::ring(*segment, [segment, metrics] {
            return FocusShape{QRectF(segment->rect()).adjusted(1, 1, -1, -1), metrics.pillRadius - 1};
        });
        connect(segment, &QAbstractButton::clicked, this, [this, i] { emit picked(i); });
        row->addWidget(segment);
        m_segments.push_back(segment);
    }
    // The animation supplies just a progress from 0 to 1; currentPill() turns it into a rectangle
    // and an opacity at paint time.
    m_motion->setStartValue(0.0);
    m_motion->setEndValue(1.0);
    m_motion->setDuration(ZephylTheme::easeMilliseconds);
    m_motion->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
}

// Worked out from the current widths on each call, and called from each segment's paint, so a
// resize leaves no stored scale to refresh.
double PaperSegment::labelScale() const
{
    // One size for every label: the one the tightest label needs, down to 80 %; a label still too
    // long after that is cut, the others keep that same size.
    const SegmentMetrics metrics = segmentMetrics(m_size);
    const QFontMetricsF widest(ZephylTheme::font(metrics.font, Weight::semibold));
    double scale = 1;
    for (const QWidget* segment : m_segments) {
        const double natural = widest.horizontalAdvance(static_cast<const SelectionButton*>(segment)->text());
        const double room = segment->width() - 2 * metrics.inset;
        // Room of 45 for a label of 50 gives 0.9; a label of 60 there gives 0.75, raised to 0.8 on
        // return. The second test keeps an empty label in a segment narrower than its insets from
        // dividing by zero.
        if (natural > room && natural > 0)
            scale = std::min(scale, room / natural);
    }
    return std::max(scale, smallestLabelScale);
}

void PaperSegment::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        KitPainting::setFaded(*this, !isEnabled());
    QWidget::changeEvent(event);
}

// An index out of range gives null, which restingPill() treats like no selection.
QWidget* PaperSegment::segment(int index) const
{
    return index >= 0 && index < static_cast<int>(m_segments.size()) ? m_segments[static_cast<std::size_t>(index)]
                                                                      : nullptr;
}

// Where the pill ends up once nothing moves. Without a selection it keeps the rectangle it last
// left, at opacity 0, so that a fade has a place to happen.
PaperSegment::Pill PaperSegment::restingPill() const
{
    if (const QWidget* chosen = m_selection ? segment(*m_selection) : nullptr)
        return {QRectF(chosen->geometry()), 1};
    return {m_from.rect, 0};
}

// The pill as it is to be painted now: the resting one, or a mix of m_from and the resting one
// while the animation runs. It reads the segment's geometry each time, so a layout change during
// the move shifts the target too.
PaperSegment::Pill PaperSegment::currentPill() const
{
    const Pill to = restingPill();
    if (m_motion->state() != QAbstractAnimation::Running)
        return to;
    // A pill that was not showing appears in place; one that goes away fades where it is.
    const QRectF from = m_from.opacity > 0 ? m_from.rect : to.rect;
    const QRectF target = to.opacity > 0 ? to.rect : from;
    const double t = m_progress;
    // A pill going from left 3 to left 63 stands at 18 when t is 0.25.
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {QRectF(QPointF(mix(from.left(), target.left()), mix(from.top(), target.top())),
                QSizeF(mix(from.width(), target.width()), mix(from.height(), target.height()))),
        mix(m_from.opacity, to.opacity)};
}

std::optional<QRectF> PaperSegment::pillRect() const
{
    const Pill pill = currentPill();
    if (pill.opacity <= 0)
        return std::nullopt;
    return pill.rect;
}

void PaperSegment::setSelection(std::optional<int> index)
{
    // Setting the same index again leaves a running move undisturbed, so an owner may call this on
    // each update.
    if (index == m_selection)
        return;
    // Taken before m_selection changes, because currentPill() derives its target from it. During a
    // move this captures the pill halfway, so the next move starts from where it is seen instead
    // of jumping.
    m_from = currentPill();
    m_selection = index;
    // A hidden control takes its new state at once; there would be nobody to see the easing.
    const bool eases = isVisible();
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        auto* segment = static_cast<SelectionButton*>(m_segments[i]);
        segment->selected = index == static_cast<int>(i);
        segment->setAccessibleDescription(segment->selected ? QStringLiteral("selected") : QString());
        if (eases)
            segment->ink->setTarget(segment->selected);
        else
            segment->ink->settle(segment->selected);
        segment->update();
    }
    // Stopped first because start() does nothing on a running animation. The progress is reset
    // before the start so that the first paint shows the old place; when nothing eases, the
    // stopped state makes currentPill() return the resting pill.
    m_motion->stop();
    m_progress = eases ? 0 : 1;
    if (eases)
        m_motion->start();
    update();
}

void PaperSegment::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const SegmentMetrics metrics = segmentMetrics(m_size);
    KitPainting::roundedCard(painter, QRectF(rect()), metrics.trackRadius, m_fill, ZephylTheme::line());
    const Pill pill = currentPill();
    if (pill.opacity <= 0)
        return;
    // Set after the track is drawn, so only the pill fades. The labels are child widgets and are
    // painted on top with painters of their own.
    painter.setOpacity(pill.opacity);
    KitPainting::roundedCard(painter, pill.rect, metrics.pillRadius, ZephylTheme::raised(), Qt::transparent);
}

} // namespace ostrel
