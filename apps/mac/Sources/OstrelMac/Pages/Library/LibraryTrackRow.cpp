/*
 * Paints one row in three parts along a shared vertical middle: the role in a fixed left column,
 * the state flush right, and the file name in whatever width is left between them. The size hints
 * and the painting take their fonts from the same three helpers, so the height asked for follows
 * the text that is drawn.
 */
#include "Pages/Library/LibraryTrackRow.hpp"

#include "Kit/Paper.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Pages/PageText.hpp"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace ostrel {

namespace {

constexpr int roleWidth = 96;
constexpr int gap = 10;

QFont roleFont()
{
    return ZephylTheme::font(12, ZephylTheme::Weight::semibold);
}

QFont fileFont()
{
    return ZephylTheme::monoFont(11);
}

QFont stateFont()
{
    return ZephylTheme::font(11);
}

} // namespace

LibraryTrackRow::LibraryTrackRow(LibraryPageTexts::TrackLine line, QWidget* parent)
    : QWidget(parent)
    , m_line(std::move(line))
{
    setObjectName(QStringLiteral("trackRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(pageText(m_line.role) + QStringLiteral(" track ") + pageText(m_line.file) + QStringLiteral(", ")
        + stateText().toLower());
    setToolTip(pageText(m_line.file));
}

QString LibraryTrackRow::stateText() const
{
    return m_line.onDisk ? QStringLiteral("On disk") : QStringLiteral("Not on disk");
}

QSize LibraryTrackRow::sizeHint() const
{
    // The tallest of the three fonts sets the height. The extra 8 is split by the vertical
    // centring, 4 above and 4 below that font's line.
    const int height = std::max({QFontMetrics(roleFont()).height(), QFontMetrics(fileFont()).height(),
                           QFontMetrics(stateFont()).height()})
        + 8;
    return {roleWidth + 160, height};
}

QSize LibraryTrackRow::minimumSizeHint() const
{
    return {roleWidth + 60, sizeHint().height()};
}

void LibraryTrackRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect box = rect();
    const int middle = Qt::AlignVCenter | Qt::TextSingleLine;

    painter.setFont(roleFont());
    painter.setPen(ZephylTheme::text());
    const QRect role(box.left(), box.top(), roleWidth, box.height());
    painter.drawText(role, int(Qt::AlignLeft) | middle,
        QFontMetrics(roleFont()).elidedText(pageText(m_line.role), Qt::ElideRight, role.width()));

    painter.setFont(stateFont());
    painter.setPen(m_line.onDisk ? ZephylTheme::muted() : Paper::danger());
    const QString state = stateText();
    const int stateWidth = QFontMetrics(stateFont()).horizontalAdvance(state);
    // QRect::right() is left + width - 1, hence the + 1. In a row 300 wide, a state text 60 wide
    // starts at 299 - 60 + 1 = 240 and ends on the last pixel, 299.
    painter.drawText(QRect(box.right() - stateWidth + 1, box.top(), stateWidth, box.height()), int(Qt::AlignRight) | middle,
        state);

    painter.setFont(fileFont());
    painter.setPen(ZephylTheme::muted());
    // In the same row of 300 the name starts at 95 + 1 + 10 = 106 and gets 300 - 96 - 60 - 20 =
    // 124, which leaves the gap of 10 before the state at 240. The max() stops the width going
    // negative in a row narrower than its fixed parts.
    const QRect file(role.right() + 1 + gap, box.top(), std::max(0, box.width() - roleWidth - stateWidth - 2 * gap),
        box.height());
    painter.drawText(file, int(Qt::AlignLeft) | middle,
        QFontMetrics(fileFont()).elidedText(pageText(m_line.file), Qt::ElideMiddle, file.width()));
}

} // namespace ostrel
