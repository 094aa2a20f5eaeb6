/*
 * Fits a sentence into a label that is sized by its container. The full text is kept apart from
 * the shown one: size hints are worked out from the full text and the allowed widths, and each
 * resize breaks it again for the real width. Putting in line breaks therefore never changes the
 * size the label asks for.
 */
#include "Pages/Record/RecordStatusLine.hpp"

#include <QFontMetricsF>
#include <QResizeEvent>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

constexpr int statusLineCount = 2;

// `text` broken between words at `width`, at most `count` lines, the last shortened if more follow.
QString brokenStatusText(const QString& text, const QFont& font, int width, int count)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last allowed line takes all the remaining text, not just what the layout would put
        // there, so the ellipsis appears only when that rest is too wide.
        if (static_cast<int>(lines.size()) == count - 1) {
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join('\n');
}

} // namespace

RecordStatusLine::RecordStatusLine(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // The line breaks are put in by this class, so QLabel must not wrap a second time.
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void RecordStatusLine::setFullText(const QString& text)
{
    if (text == m_full && !text.isEmpty())
        return;
    m_full = text;
    setToolTip(text);
    updateGeometry();
    // Needed here as well, because a new sentence may leave the size as it was and then no resize
    // event follows.
    breakLines();
}

// Only asks the layout for a new size; the text is broken again when the resize arrives.
void RecordStatusLine::setWidest(int widest, int least)
{
    if (widest == m_widest && least == m_least)
        return;
    m_widest = widest;
    m_least = least;
    updateGeometry();
}

// With a least of 90 and a widest of 260, a sentence of 50 asks for 90, one of 150 for 150, and
// one of 400 for 260.
int RecordStatusLine::wanted() const
{
    const int whole = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_full)));
    return std::max(m_least, std::min(whole, std::max(m_widest, m_least)));
}

QSize RecordStatusLine::shapeAt(int width) const
{
    const QMargins margins = contentsMargins();
    const QString shown = brokenStatusText(m_full, font(), std::max(width, 1), statusLineCount);
    // An empty sentence still counts as one line, so the row keeps its height.
    const int lines = static_cast<int>(shown.count('\n')) + 1;
    return {width + margins.left() + margins.right(),
        lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

QSize RecordStatusLine::sizeHint() const
{
    return shapeAt(wanted());
}

QSize RecordStatusLine::minimumSizeHint() const
{
    return shapeAt(m_least);
}

void RecordStatusLine::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    breakLines();
}

void RecordStatusLine::breakLines()
{
    // The whole sentence on one line wherever it fits: the font's rounding never breaks a line
    // that has its width.
    const int room = contentsRect().width();
    const int whole = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_full)));
    setText(room >= whole ? m_full : brokenStatusText(m_full, font(), std::max(room, 1), statusLineCount));
}

} // namespace ostrel
