/*
 * Paints a whole row by hand inside a button, so a press anywhere on it counts as a click. The
 * swatch is laid out from the left and the count is measured and placed at the right; the title
 * gets the room between them and is cut with an ellipsis when it does not fit.
 */
#include "Pages/Library/CollectionRow.hpp"

#include "Kit/ZephylTheme.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace ostrel {

namespace {

constexpr double rowHeight = 32;
constexpr double inset = 10;
constexpr double gap = 10;
constexpr double swatchSide = 8;

} // namespace

CollectionRow::CollectionRow(const QString& title, std::optional<QColor> swatch, const QString& count,
    const QColor& countColor, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , m_swatch(std::move(swatch))
    , m_count(count)
    , m_countColor(countColor)
    , m_selected(selected)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CollectionRow::sizeHint() const
{
    return {200, static_cast<int>(rowHeight)};
}

void CollectionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        QPainterPath fill;
        fill.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(fill, ZephylTheme::raised());
    }
    double x = inset;
    if (m_swatch) {
        QPainterPath swatch;
        swatch.addRoundedRect(QRectF(x, (height() - swatchSide) / 2, swatchSide, swatchSide), 2, 2);
        painter.fillPath(swatch, *m_swatch);
        // Without a swatch the title starts at the inset itself, leaving no empty column.
        x += swatchSide + gap;
    }
    const QFont countFont = ZephylTheme::font(12);
    const double countWidth = QFontMetrics(countFont).horizontalAdvance(m_count);
    painter.setFont(countFont);
    painter.setPen(m_countColor);
    painter.drawText(QRectF(width() - inset - countWidth, 0, countWidth, height()), Qt::AlignVCenter | Qt::AlignRight,
        m_count);
    const QFont titleFont = ZephylTheme::font(14, m_selected ? ZephylTheme::Weight::medium : ZephylTheme::Weight::regular);
    painter.setFont(titleFont);
    painter.setPen(ZephylTheme::text());
    // In a row 200 wide with a swatch and a count 14 wide, x is 10 + 8 + 10 = 28 and the title
    // gets 200 - 10 - 14 - 10 - 28 = 138. It is elided in the font it is drawn in, as the medium
    // weight runs wider.
    const QRectF titleRect(x, 0, width() - inset - countWidth - gap - x, height());
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, static_cast<int>(titleRect.width())));
}

} // namespace ostrel
