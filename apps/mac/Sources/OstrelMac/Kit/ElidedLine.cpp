#include "Kit/ElidedLine.hpp"

#include <QFontMetricsF>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace ostrel {

ElidedLine::ElidedLine(Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent)
    , m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void ElidedLine::setFullText(const QString& text, qsizetype keptEnd)
{
    keptEnd = std::clamp<qsizetype>(keptEnd, 0, text.size());
    if (text == m_full && keptEnd == m_keptEnd && !text.isEmpty())
        return;
    m_full = text;
    m_keptEnd = keptEnd;
    setToolTip(text);
    updateGeometry();
    elide();
}

QSize ElidedLine::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QMargins margins = contentsMargins();
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_full))) + margins.left() + margins.right(),
        static_cast<int>(std::ceil(metrics.height())) + margins.top() + margins.bottom()};
}

QSize ElidedLine::minimumSizeHint() const
{
    if (m_keptEnd == 0)
        return {0, sizeHint().height()};
    const QMargins margins = contentsMargins();
    const QFontMetricsF metrics(font());
    const double kept = metrics.horizontalAdvance(QStringLiteral("…") + m_full.right(m_keptEnd));
    return {static_cast<int>(std::ceil(kept)) + margins.left() + margins.right(), sizeHint().height()};
}

void ElidedLine::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLine::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLine::elide()
{
    // The whole text wherever it fits: the font's rounding never shortens a line that has its width.
    const int room = contentsRect().width();
    if (room >= sizeHint().width() - contentsMargins().left() - contentsMargins().right()) {
        setText(m_full);
        return;
    }
    const QString kept = m_full.right(m_keptEnd);
    const int rest = room - fontMetrics().horizontalAdvance(kept);
    setText(fontMetrics().elidedText(m_full.left(m_full.size() - m_keptEnd), m_mode, std::max(rest, 1)) + kept);
}

} // namespace ostrel
