/*
 * Paints the items that lie on the timeline's lanes and turns clicks and menu choices on them into
 * signals. An item draws from the mark, span or look it was built with and does not change the
 * edit itself: the take chip emits a command word, the placed bar the id of its span. Lane boxes
 * are display only and let the mouse through. Text that does not fit is elided, and a menu button
 * hides once its item is too narrow for it.
 */
#include "Pages/Editor/Timeline/TimelineItems.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/Paper.hpp"
#include "Pages/PageText.hpp"
#include "Kit/PopoverPlace.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>

#include <cmath>

namespace ostrel {

namespace {

using ZephylTheme::withOpacity;

// Also used by the paint code to keep text clear of the button, so the two move together when it
// changes.
constexpr double menuSide = 18;
constexpr double hatchStep = 7;

KitButton* ellipsisButton(const QString& accessible, QWidget* parent)
{
    auto* button = new KitButton(QString(), IconButtonStyle{menuSide, 4, Qt::transparent}, parent);
    button->setIcon(KitSymbols::icon(KitSymbol::ellipsis, 11, ZephylTheme::Weight::semibold));
    button->setIconSize(QSize(11, 11));
    button->setObjectName(QStringLiteral("itemMenu"));
    button->setAccessibleName(accessible);
    return button;
}

// Eight points in from the right edge and centred in height: in a host of 100 by 24 the button's
// corner lies at 74, 3. It depends on the host's size, so the hosts call it from resizeEvent().
void placeMenuButton(KitButton& button, const QWidget& host)
{
    button.setGeometry(host.width() - 8 - static_cast<int>(menuSide), (host.height() - static_cast<int>(menuSide)) / 2,
        static_cast<int>(menuSide), static_cast<int>(menuSide));
}

QPainterPath rounded(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

// The caller opens the menu and decides when it is deleted; until then `parent` owns it. Each
// action holds its own copy of `chosen` and of its word, so the menu still works after `items` is
// gone.
QMenu* takeMenuOf(const std::vector<TimelineLaneKit::MenuItem>& items,
    const std::function<void(const std::string& word)>& chosen, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("takeMenu"));
    for (const auto& item : items) {
        if (item.word == "remove")
            menu->addSeparator();
        QAction* action = menu->addAction(pageText(item.title));
        action->setEnabled(item.enabled);
        QObject::connect(action, &QAction::triggered, menu, [chosen, word = item.word] { chosen(word); });
    }
    return menu;
}

TakeChip::TakeChip(const EditorStage::TakeMark& mark, bool focused, std::vector<TimelineLaneKit::MenuItem> menu, QWidget* parent)
    : QAbstractButton(parent)
    , m_mark(mark)
    , m_focused(focused)
    , m_menu(std::move(menu))
    , m_more(ellipsisButton(QStringLiteral("Take %1 options").arg(mark.index + 1), this))
{
    setObjectName(QStringLiteral("takeChip"));
    setAccessibleName(pageText(TimelineLaneKit::chipLabel(mark)));
    setFocusPolicy(Qt::NoFocus);
    // A plain click goes out through the same signal as the menu's words, so a listener handles
    // both in one place.
    connect(this, &QAbstractButton::clicked, this, [this] { emit action("focus"); });
    connect(m_more, &QAbstractButton::clicked, this, [this] { popUp(m_more->mapToGlobal(QPoint(0, m_more->height()))); });
}

// The suffix is part of the text that gets elided, so a narrow chip loses it first; the danger
// colour in paintEvent() still marks the missing take.
QString TakeChip::shownTitle() const
{
    const QString title = pageText(m_mark.title);
    return m_mark.missing ? title + QStringLiteral(" · missing") : title;
}

void TakeChip::popUp(QPoint global)
{
    // The lanes are rebuilt while the menu is open; the menu belongs to the chip's lane, not the chip.
    const auto menu = takeMenuOf(
        m_menu, [self = QPointer<TakeChip>(this)](const std::string& word) {
            // The chip may have been deleted while the menu was open; the choice then sends
            // nothing.
            if (self)
                emit self->action(word);
        },
        parentWidget());
    // Qt hides the menu before it triggers the chosen action, so deleting it here at once would
    // lose the choice. deleteLater() waits until control is back in the event loop.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(global);
}

void TakeChip::contextMenuEvent(QContextMenuEvent* event)
{
    popUp(event->globalPos());
}

void TakeChip::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeMenuButton(*m_more, *this);
    // At 40 points the button covers 14 to 32. On a narrower chip the menu is still reached by a
    // right click.
    m_more->setVisible(width() >= 40);
}

void TakeChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    KitPainting::roundedCard(painter, box, 5, m_focused ? withOpacity(ZephylTheme::signal(), 0.14) : ZephylTheme::raised(),
        m_focused ? withOpacity(ZephylTheme::signal(), 0.5) : ZephylTheme::line());
    double x = 8;
    const QString number = QString::number(m_mark.index + 1);
    painter.setFont(ZephylTheme::monoFont(10));
    painter.setPen(ZephylTheme::faint());
    const double numberWidth = QFontMetricsF(painter.font()).horizontalAdvance(number);
    painter.drawText(QRectF(x, 0, numberWidth + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, number);
    x += numberWidth + 6;
    const QFont titleFont = ZephylTheme::font(11, m_focused ? ZephylTheme::Weight::semibold : ZephylTheme::Weight::regular);
    painter.setFont(titleFont);
    painter.setPen(m_mark.missing ? Paper::danger() : ZephylTheme::text());
    // What is left after the number, a margin of 8 and, if shown, the button with its gap of 6. In
    // a chip 120 wide with a number 6 wide, x is 20 and the title gets 120 - 20 - 8 - 24 = 68, or
    // 92 without the button.
    const double room = box.width() - x - 8 - (m_more->isVisible() ? menuSide + 6 : 0);
    if (room > 0) {
        const QString title = QFontMetricsF(titleFont).elidedText(shownTitle(), Qt::ElideRight, room);
        painter.drawText(QRectF(x, 0, room, box.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
    }
}

ClipBar::ClipBar(const EditorStage::Span& span, Look look, QWidget* parent)
    : QAbstractButton(parent), m_span(span), m_look(std::move(look))
{
    setObjectName(m_look.audio ? QStringLiteral("audioBar") : QStringLiteral("clipBar"));
    setAccessibleName(pageText(span.id));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

void ClipBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    // An audio bar gets no card, so its peaks stand directly on the lane.
    if (!m_look.audio)
        KitPainting::roundedCard(painter, box, 6, Paper::clip(),
            m_look.focused ? withOpacity(ZephylTheme::signal(), 0.7) : QColor(Qt::transparent), m_look.focused ? 1 : 0);
    if (!m_look.peaks.empty()) {
        // One bar per peak sharing the width, one point apart.
        const auto count = static_cast<double>(m_look.peaks.size());
        // With 51 peaks in a width of 101, each bar is (101 - 50) / 51 = 1 wide and the last one
        // ends at 101. The clamp keeps the width from going negative when the gaps alone need more
        // than the bar has.
        const double each = std::max((box.width() - (count - 1)) / count, 0.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZephylTheme::muted());
        for (std::size_t i = 0; i < m_look.peaks.size(); ++i) {
            const double height = TimelineLaneKit::peakHeight(m_look.peaks[i]);
            const QRectF bar(static_cast<double>(i) * (each + 1), (box.height() - height) / 2, each, height);
            painter.drawRoundedRect(bar, 0.5, 0.5);
        }
    } else if (!m_look.audio) {
        painter.setFont(ZephylTheme::font(11));
        painter.setPen(ZephylTheme::text());
        const QRectF label = box.adjusted(10, 0, -10, 0);
        if (label.width() > 0)
            painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetricsF(painter.font()).elidedText(QStringLiteral("Clip %1").arg(m_look.number), Qt::ElideRight, label.width()));
    }
    if (m_look.cuts.empty())
        return;
    // Proposed cuts: amber at 20 % hatched by 45° lines at 65 %, clipped to the bar's shape.
    painter.setClipPath(rounded(box, 6));
    for (const auto& cut : m_look.cuts) {
        const QRectF block(cut.x, 0, cut.width, box.height());
        // Restored after each block, because the clip only ever shrinks: without this the second
        // cut would be clipped to the first and disappear.
        painter.save();
        painter.setClipRect(block, Qt::IntersectClip);
        painter.fillRect(block, withOpacity(ZephylTheme::amber(), 0.2));
        QPainterPath hatch;
        const double h = block.height();
        // Each line rises to the right by the block's height, so the first starts that far left of
        // the block to cover its upper left corner. In a block 28 high, x runs from -28 in steps
        // of 7, and the clip trims what sticks out.
        for (double x = -h; x <= block.width(); x += hatchStep) {
            hatch.moveTo(block.left() + x, h);
            hatch.lineTo(block.left() + x + h, 0);
        }
        painter.setPen(QPen(withOpacity(ZephylTheme::amber(), 0.65), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(hatch);
        painter.restore();
    }
}

bool ClipBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (const auto& cut : m_look.cuts) {
            // The right edge is excluded, so where two cuts touch, the shared point belongs to the
            // later one: with cuts at 10 to 30 and 30 to 40, x = 30 shows the second label. If
            // cuts overlap, the first in the list wins.
            if (help->pos().x() >= cut.x && help->pos().x() < cut.x + cut.width) {
                QToolTip::showText(help->globalPos(), pageText(cut.label), this);
                return true;
            }
        }
        QToolTip::hideText();
        // An ignored tooltip event is offered to the parent widget next, so the lane can still
        // answer where there is no cut.
        event->ignore();
        return true;
    }
    return QAbstractButton::event(event);
}

// One menu, built here and kept as long as the bar, serves both the button and the right click.
// Choosing Remove only emits the span's id; the bar stays until its owner takes it away.
PlacedBar::PlacedBar(const EditorStage::Span& span, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_span(span)
    , m_title(title)
    , m_more(ellipsisButton(QStringLiteral("Remove ") + title, this))
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("placedBar"));
    setAccessibleName(title + QStringLiteral(". Remove"));
    QAction* remove = m_menu->addAction(QStringLiteral("Remove"));
    connect(remove, &QAction::triggered, this, [this] { emit removeRequested(m_span.id); });
    connect(m_more, &QAbstractButton::clicked, this, [this] { m_menu->popup(PopoverPlace::under(*m_more, *m_menu)); });
}

void PlacedBar::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->popup(event->globalPos());
}

void PlacedBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeMenuButton(*m_more, *this);
    // At 30 points the button starts 4 from the left edge, about the least that still holds it.
    m_more->setVisible(width() >= 30);
}

void PlacedBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::roundedCard(painter, QRectF(rect()), 6, Paper::clip(), Qt::transparent, 0);
    painter.setFont(ZephylTheme::font(11));
    painter.setPen(ZephylTheme::text());
    // Room for the button is kept even while it is hidden: 8 on the left and 32 on the right. A
    // bar 100 wide leaves 60 for the title, and one of 40 or less shows none.
    const QRectF label = QRectF(rect()).adjusted(8, 0, -(8 + menuSide + 6), 0);
    if (label.width() > 0)
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetricsF(painter.font()).elidedText(m_title, Qt::ElideRight, label.width()));
}

// Both zoom kinds share one object name, as do the three markers, so a lookup by name cannot tell
// them apart. The text becomes the accessible name for every kind, also for those that do not
// paint it.
LaneBox::LaneBox(Kind kind, const QString& text, QWidget* parent) : QWidget(parent), m_kind(kind), m_text(text)
{
    switch (kind) {
    case Kind::span: setObjectName(QStringLiteral("spanBox")); break;
    case Kind::zoom:
    case Kind::chosenZoom: setObjectName(QStringLiteral("zoomSpan")); break;
    case Kind::caption: setObjectName(QStringLiteral("captionBox")); break;
    case Kind::click:
    case Kind::drag:
    case Kind::key: setObjectName(QStringLiteral("marker")); break;
    }
    setAccessibleName(text);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Only the boxes that stand for a stretch of time use `width`; the markers have a fixed size
// whatever is passed.
QSizeF LaneBox::size(Kind kind, double width)
{
    switch (kind) {
    case Kind::span:
    case Kind::chosenZoom: return {width, 24};
    case Kind::zoom:
    case Kind::caption: return {width, 20};
    case Kind::click: return {6, 6};
    // The turned square measures 6 times the root of 2 across, about 8.5, so a box of 6 would cut
    // off its corners.
    case Kind::key: return {9, 9}; // room for the 6-point square turned on its corner
    case Kind::drag: return {10, 6};
    }
    return {width, 20};
}

void LaneBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    // Sets the font before measuring, because the elision uses the painter's current font. The
    // inset applies on both sides, and a box with no room left between them gets no text.
    const auto text = [&](double inset, double size, const QColor& color) {
        painter.setFont(ZephylTheme::font(size));
        painter.setPen(color);
        const QRectF area = box.adjusted(inset, 0, -inset, 0);
        if (area.width() > 0)
            painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetricsF(painter.font()).elidedText(m_text, Qt::ElideRight, area.width()));
    };
    switch (m_kind) {
    case Kind::span:
        KitPainting::roundedCard(painter, box, 5, withOpacity(ZephylTheme::signal(), 0.16), withOpacity(ZephylTheme::signal(), 0.4));
        text(9, 11, ZephylTheme::signal());
        break;
    case Kind::chosenZoom:
        KitPainting::roundedCard(painter, box, 5, ZephylTheme::blue(), ZephylTheme::text(), 2);
        break;
    case Kind::zoom:
        KitPainting::roundedCard(painter, box, 4, withOpacity(ZephylTheme::blue(), 0.35), Qt::transparent, 0);
        break;
    case Kind::caption:
        KitPainting::roundedCard(painter, box, 4, ZephylTheme::raised(), Qt::transparent, 0);
        text(8, 10, ZephylTheme::muted());
        break;
    case Kind::click:
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZephylTheme::amber());
        painter.drawEllipse(box);
        break;
    case Kind::drag:
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZephylTheme::text());
        painter.drawRoundedRect(box, 1.5, 1.5);
        break;
    case Kind::key: {
        // A 6-point square turned by 45° about its centre.
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZephylTheme::cyan());
        // Moves the origin to the centre so that the rotation turns the square in place. The
        // painter is not used after this, so the transform needs no restoring.
        painter.translate(box.center());
        painter.rotate(45);
        painter.drawRect(QRectF(-3, -3, 6, 6));
        break;
    }
    }
}

} // namespace ostrel
