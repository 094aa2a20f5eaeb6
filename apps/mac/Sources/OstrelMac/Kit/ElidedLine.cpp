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

void ElidedLine::setFullText(const QString& text)
{
    if (text == m_full && !text.isEmpty())
        return;
    m_full = text;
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
    return {0, sizeHint().height()};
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
    setText(fontMetrics().elidedText(m_full, m_mode, std::max(room, 1)));
}

} // namespace ostrel
