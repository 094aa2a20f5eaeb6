/*
 * Draws the rail and keeps it in step with the studio controller. Each change signal leads through
 * refresh to a new reading, which becomes marks; setMarks hands these to the rows and slides the
 * selection bar to the selected row. A click goes the other way, through openRow to the
 * controller, and the rail does not mark the row itself but waits for the next reading. The three
 * record pages share one row, stored under the studio section, so lookups by section should go
 * through row().
 */
#include "Kit/NavRail.hpp"

#include "Kit/BrandMark.hpp"
#include "Kit/KitFocus.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/Paper.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <utility>

namespace ostrel {

namespace {

constexpr QSizeF tileSize{64, 58};
constexpr double glyphSide = 22;
constexpr double dotSize = 7;
constexpr double glyphPoints = 17;
constexpr double tileRadius = 10;

// The studio's mark at the top of the rail.
class NavRailMark final : public QWidget {
public:
    explicit NavRailMark(QWidget* parent)
        : QWidget(parent)
        , m_icon(BrandMark::icon())
    {
        setFixedSize(36, 36);
        setAccessibleName("Ostrel");
        setObjectName("navRailMark");
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_icon.paint(&painter, rect(), Qt::AlignCenter);
    }

private:
    QIcon m_icon;
};

// Quick, studio and project are pages of the one record row; row() uses this to turn each of them
// into the key that row is stored under.
bool recordRow(ShellSection section)
{
    return section == ShellSection::quick || section == ShellSection::studio || section == ShellSection::project;
}

KitSymbol glyphOf(ShellSection section)
{
    switch (section) {
    case ShellSection::quick:
    case ShellSection::studio:
    case ShellSection::project: return KitSymbol::recordMark;
    case ShellSection::looks: return KitSymbol::paintPalette;
    case ShellSection::library: return KitSymbol::squareGrid;
    case ShellSection::editor: return KitSymbol::scissors;
    case ShellSection::goLive: return KitSymbol::radioWaves;
    case ShellSection::settings: return KitSymbol::sliders;
    }
    // Reached only by a value outside the listed sections, since the switch returns for each of
    // them.
    return KitSymbol::recordMark;
}

} // namespace

QString NavRailIcon::label(ShellSection section)
{
    switch (section) {
    case ShellSection::quick:
    case ShellSection::studio:
    case ShellSection::project: return "Record";
    case ShellSection::looks: return "Studio";
    case ShellSection::library: return "Library";
    case ShellSection::editor: return "Edit";
    case ShellSection::goLive: return "Live";
    case ShellSection::settings: return "Settings";
    }
    return "Record";
}

QString NavRailIcon::title(ShellSection section)
{
    switch (section) {
    case ShellSection::quick: return "Quick";
    case ShellSection::studio: return "Studio";
    case ShellSection::project: return "Project";
    case ShellSection::looks: return "Looks";
    case ShellSection::library: return "Library";
    case ShellSection::editor: return "Editor";
    case ShellSection::goLive: return "Go live";
    case ShellSection::settings: return "Settings";
    }
    return "Studio";
}

PulsingDot::PulsingDot(const QColor& color, double size, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_pulse(new QVariantAnimation(this))
{
    setFixedSize(static_cast<int>(size), static_cast<int>(size));
    // The dot lies over its row's glyph; letting mouse events through means that a press on it
    // still reaches the button below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pulse->setStartValue(1.0);
    // Opacity runs from 1 to 0.45 at half time and back to 1, 800 ms each way. Start and end are
    // equal, so the endless loop has no jump.
    m_pulse->setKeyValueAt(0.5, 0.45);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(1600);
    m_pulse->setEasingCurve(QEasingCurve::InOutSine);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
    });
}

void PulsingDot::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void PulsingDot::showEvent(QShowEvent* event)
{
    m_pulse->start();
    QWidget::showEvent(event);
}

void PulsingDot::hideEvent(QHideEvent* event)
{
    // A hidden dot runs no animation, and resetting the opacity makes the next showing start from
    // full.
    m_pulse->stop();
    m_opacity = 1;
    QWidget::hideEvent(event);
}

void PulsingDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

NavRailRow::NavRailRow(ShellSection section, QWidget* parent)
    : QAbstractButton(parent)
    , m_section(section)
    , m_hover(new KitEase(this, ZephylTheme::easeMilliseconds))
    , m_dot(new PulsingDot(ZephylTheme::tally(), dotSize, this))
{
    setObjectName(QStringLiteral("navRow-%1").arg(ShellSections::menuID(section).data()));
    setText(NavRailIcon::label(section));
    setToolTip(NavRailIcon::title(section));
    setAccessibleName(NavRailIcon::title(section));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Hidden explicitly, because a child would otherwise appear together with its row, and because
    // badge() reads this flag.
    m_dot->hide();
    // The shape is given as a function, since the row has no final size yet and tile() depends on
    // it.
    KitFocus::ring(*this, [this] { return FocusShape{tile(), tileRadius}; });
}

void NavRailRow::keyPressEvent(QKeyEvent* event)
{
    // Up and down walk the rows; Space opens one, as on any button.
    const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
    // Keys other than up and down must reach the base class, which handles the Space press.
    if (step == 0)
        QAbstractButton::keyPressEvent(event);
    else
        KitFocus::walk(*this, step);
}

QSize NavRailRow::sizeHint() const
{
    return QSize(static_cast<int>(NavRailView::railWidth), static_cast<int>(tileSize.height()));
}

QRectF NavRailRow::tile() const
{
    // The tile keeps its size and is centred in the row: a row 84 wide leaves 10 on each side.
    return QRectF(QPointF((width() - tileSize.width()) / 2, (height() - tileSize.height()) / 2), tileSize);
}

// QAbstractButton asks this to decide whether a mouse position counts as on the button, so the
// margins beside the tile and its cut corners do not click.
bool NavRailRow::hitButton(const QPoint& pos) const
{
    QPainterPath shape;
    shape.addRoundedRect(tile(), tileRadius, tileRadius);
    return shape.contains(QPointF(pos));
}

void NavRailRow::setMarks(bool selected, bool recording, bool live)
{
    m_selected = selected;
    m_recording = recording;
    m_live = live;
    // Recording wins over live when both are set, in the description as in the dot's colour below.
    setAccessibleDescription(recording ? QStringLiteral("Recording") : live ? QStringLiteral("Live") : QString());
    if (recording || live) {
        m_dot->setColor(recording ? ZephylTheme::tally() : ZephylTheme::signal());
        m_dot->show();
    } else {
        m_dot->hide();
    }
    update();
}

PulsingDot* NavRailRow::badge() const
{
    // isHidden tells whether the dot itself was hidden, not whether it is on screen, so a marked
    // row reports its badge even while the window is not shown.
    return m_dot->isHidden() ? nullptr : m_dot;
}

void NavRailRow::enterEvent(QEnterEvent* event)
{
    m_hover->setTarget(true);
    QAbstractButton::enterEvent(event);
}

void NavRailRow::leaveEvent(QEvent* event)
{
    m_hover->setTarget(false);
    QAbstractButton::leaveEvent(event);
}

void NavRailRow::paintEvent(QPaintEvent*)
{
    using namespace ZephylTheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box = tile();
    // The selected row has a solid fill and ignores hovering; the others fade from clear towards a
    // half-strength fill as the hover value rises.
    const QColor fill = m_selected ? raised() : KitPainting::blend(Qt::transparent, withOpacity(raised(), 0.5), m_hover->value());
    KitPainting::roundedCard(painter, box, tileRadius, fill, Qt::transparent);

    const QColor ink = m_selected ? ZephylTheme::text() : muted();
    QFont font = ZephylTheme::font(11, m_selected ? Weight::semibold : Weight::medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.11);
    const double labelHeight = QFontMetricsF(font).height();
    // Glyph, gap and label are centred as one block: with a label height of 14 the block is 41
    // tall, so in a tile of 58 the glyph starts 8.5 below the top.
    const double stackHeight = glyphSide + 5 + labelHeight;
    const QRectF glyph(box.center().x() - glyphSide / 2, box.center().y() - stackHeight / 2, glyphSide, glyphSide);
    KitSymbols::draw(painter, glyphOf(m_section), glyph, glyphPoints, ink);
    // The dot is placed while painting because the glyph's position depends on the label font's
    // height. It ends 6 past the glyph's right edge and starts 3 above its top.
    m_dot->move(static_cast<int>(glyph.right() - dotSize + 6), static_cast<int>(glyph.top() - 3));

    // The label shrinks to 80 % before it is cut, and stays on one line inside the tile.
    const double natural = QFontMetricsF(font).horizontalAdvance(text());
    // In a tile of 64 the label has 60 to fill: a natural width of 70 gives 11 × 60 / 70 = 9.4,
    // cut to 9 pixels, while a width of 100 stops at the 0.8 floor, 8.8, cut to 8.
    if (natural > box.width() - 4)
        font.setPixelSize(std::max(1, static_cast<int>(11 * std::max(0.8, (box.width() - 4) / natural))));
    painter.setFont(font);
    painter.setPen(ink);
    // The box keeps the height measured before any shrinking, so a shrunk label stays centred on
    // the same line as its neighbours.
    const QRectF labelBox(box.left(), glyph.bottom() + 5, box.width(), labelHeight);
    painter.drawText(labelBox, Qt::AlignCenter | Qt::TextSingleLine,
        painter.fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(box.width())));
}

NavRailView::NavRailView(const DisplayPreview& preview, StudioMenu& menu, std::string windowID, QWidget* parent)
    : QWidget(parent)
    , m_preview(preview)
    , m_menu(&menu)
    , m_windowID(std::move(windowID))
    , m_slide(new QVariantAnimation(this))
{
    setObjectName("navRail");
    setFixedWidth(static_cast<int>(railWidth));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addSpacing(40);
    column->addWidget(new NavRailMark(this), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    const auto add = [this, column](ShellSection section) {
        auto* entry = new NavRailRow(section, this);
        connect(entry, &QAbstractButton::clicked, this, [this, section] { openRow(section); });
        m_rows[section] = entry;
        column->addWidget(entry);
    };
    for (ShellSection section : top)
        add(section);
    // The expanding spacer takes the spare height, which pushes the settings row to the bottom.
    column->addItem(new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Expanding));
    add(ShellSection::settings);
    column->addSpacing(14);

    m_slide->setDuration(320);
    // OutBack runs a little past the end value before settling, so m_barY may briefly lie beyond
    // the target row.
    m_slide->setEasingCurve(QEasingCurve::OutBack);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_barY = value.toDouble();
        update();
    });
    connect(&menu, &StudioMenu::changed, this, &NavRailView::refresh);
    // The first reading is taken here, as the signal reports only later changes.
    refresh();
}

void NavRailView::refresh()
{
    // m_menu is a QPointer and turns null when the controller is destroyed; the rail then keeps
    // its last marks and clicks do nothing.
    if (!m_menu)
        return;
    setMarks(marks(m_menu->railReading(m_windowID, m_preview)));
}

void NavRailView::openRow(ShellSection section)
{
    if (!m_menu)
        return;
    if (section == ShellSection::studio)
        section = m_menu->recordPage();
    m_menu->open(section, m_windowID);
}

// Any record page finds the studio row; a section without a row gives null.
NavRailRow* NavRailView::row(ShellSection section) const
{
    const auto found = m_rows.find(recordRow(section) ? ShellSection::studio : section);
    return found == m_rows.end() ? nullptr : found->second;
}

std::optional<double> NavRailView::barCentre() const
{
    if (!m_marks.selected)
        return std::nullopt;
    const NavRailRow* selected = row(*m_marks.selected);
    if (!selected)
        return std::nullopt;
    // QRect works in whole pixels: a row at 100 with a height of 58 spans 100 to 157, its centre
    // is 128, and the bar is centred on 128.5.
    return selected->geometry().center().y() + 0.5;
}

void NavRailView::setMarks(const Marks& marks)
{
    // The controller changes far more often than the marks; an unchanged reading must not cut a
    // slide short.
    if (marks == m_marks)
        return;
    // Must be read before m_marks is replaced, because barCentre() works from the marks in force.
    const std::optional<double> before = barCentre();
    m_marks = marks;
    for (const auto& [section, entry] : m_rows) {
        // Rows are compared rather than sections, so a reading of the quick or project page
        // selects the shared record row.
        const bool selected = marks.selected && row(*marks.selected) == entry;
        const bool recording = marks.recording && row(*marks.recording) == entry;
        entry->setMarks(selected, recording, marks.live && section == ShellSection::goLive);
    }
    const std::optional<double> after = barCentre();
    m_slide->stop();
    // The bar slides only between two different rows of a visible rail. Going from quick to studio
    // keeps the same row, and a first selection has no start, so in those cases the bar is set in
    // place at once.
    if (before && after && isVisible() && *before != *after) {
        m_slide->setStartValue(*before);
        m_slide->setEndValue(*after);
        m_slide->start();
    } else {
        m_barY = after;
    }
    update();
}

NavRailView::Marks NavRailView::marks(const NavRailReading& reading)
{
    return Marks{NavRail::section(reading.section), NavRail::section(reading.recordingSection), reading.live};
}

std::optional<QRectF> NavRailView::selectionBar() const
{
    if (!m_barY || !m_marks.selected)
        return std::nullopt;
    // The bar is 3 wide and 30 tall around its centre: 128.5 gives 113.5 to 143.5.
    return QRectF(0, *m_barY - 15, 3, 30);
}

void NavRailView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize can move the rows, so a resting bar is placed again; during a slide the animation
    // owns m_barY.
    if (m_slide->state() != QAbstractAnimation::Running)
        m_barY = barCentre();
}

void NavRailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZephylTheme::bg());
    painter.fillRect(QRect(width() - 1, 0, 1, height()), ZephylTheme::line());
    // Worked out again at each paint, as the layout can move rows without the rail itself being
    // resized.
    if (m_slide->state() != QAbstractAnimation::Running)
        m_barY = barCentre();
    if (const std::optional<QRectF> bar = selectionBar()) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The left side stays square against the window edge and the right corners are rounded by
        // 3. That equals the bar's width, so the curves begin right at the left edge.
        shape.moveTo(bar->topLeft());
        shape.lineTo(bar->right() - 3, bar->top());
        shape.quadTo(bar->topRight(), bar->topRight() + QPointF(0, 3));
        shape.lineTo(bar->bottomRight() - QPointF(0, 3));
        shape.quadTo(bar->bottomRight(), bar->bottomRight() - QPointF(3, 0));
        shape.lineTo(bar->bottomLeft());
        shape.closeSubpath();
        painter.fillPath(shape, Paper::brandVertical(*bar));
    }
}

} // namespace ostrel
