#include "Kit/ElidedLine.hpp"

#include "Kit/KitLabel.hpp"
#include "Takes/TakeNames.hpp"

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

void ElidedLine::keepStart(qsizetype characters)
{
    if (characters == m_kept)
        return;
    m_kept = characters;
    updateGeometry();
}

QSize ElidedLine::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    if (m_kept <= 0)
        return {0, whole.height()};
    const QMargins margins = contentsMargins();
    const double kept = QFontMetricsF(font()).horizontalAdvance(m_full.left(m_kept) + QStringLiteral("\u2026"));
    return {std::min(whole.width(), static_cast<int>(std::ceil(kept)) + margins.left() + margins.right()), whole.height()};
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

ElidedLine* nameLine(const QFont& font, const QColor& color, QWidget* parent)
{
    auto* line = new ElidedLine(Qt::ElideRight, parent);
    line->setFont(font);
    setLabelColor(*line, color);
    return line;
}

void setName(ElidedLine& line, const QString& name)
{
    const std::string text = name.toStdString();
    line.keepStart(QString::fromStdString(text.substr(0, TakeNames::datedLength(text))).size());
    line.setFullText(name);
}

} // namespace ostrel
