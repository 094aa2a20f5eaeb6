/*
 * Measures and paints wrapped text through one routine: line counts, line texts, heights and
 * painting each run layOut with their own callback, so what is measured matches what is drawn. No
 * layout is kept between calls; each call wraps the text again at the width it is given. A new
 * text or a new wrapped height calls updateGeometry, which makes the parent layout ask the size
 * hints again, and these go through heightForWidth back to layOut.
 */
#include "Kit/LimitedText.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>

#include <cmath>

namespace ostrel {

LimitedText::LimitedText(const QFont& font, double lineSpacing, int maximumLines, QWidget* parent)
    : QWidget(parent)
    , m_color(palette().color(QPalette::WindowText))
    , m_lineSpacing(lineSpacing)
    , m_maximumLines(maximumLines)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LimitedText::setText(const QString& text)
{
    // An equal text returns early, so setting the same text repeatedly costs neither a new layout
    // nor a repaint.
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void LimitedText::setColor(const QColor& color)
{
    m_color = color;
    update();
}

template<typename Line>
int LimitedText::layOut(int width, Line&& line) const
{
    if (m_text.isEmpty() || width < 1)
        return 0;
    const QFontMetricsF metrics(font());
    // Line tops are multiples of this step: with a height of 16 and a spacing of 4, the third line
    // starts at 40.
    const double step = metrics.height() + m_lineSpacing;
    int count = 0;
    // Each paragraph wraps on its own; the limit counts the lines of all of them.
    const QStringList paragraphs = m_text.split('\n');
    // QTextLine counts from the start of its paragraph, so callbacks add this offset to index
    // m_text. In "ab\ncd" the second paragraph starts at 3: two characters and the newline that
    // split removed.
    qsizetype offset = 0;
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font());
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine wrapped = layout.createLine(); wrapped.isValid(); wrapped = layout.createLine()) {
            // The line just created is dropped before it gets a width or reaches the callback; the
            // check after endLayout then stops the remaining paragraphs too.
            if (count == m_maximumLines)
                break;
            wrapped.setLineWidth(width);
            line(offset, wrapped, count * step);
            ++count;
        }
        layout.endLayout();
        if (count == m_maximumLines)
            break;
        offset += paragraph.size() + 1;
    }
    return count;
}

int LimitedText::shownLines(int width) const
{
    return layOut(width, [](qsizetype, const QTextLine&, double) {});
}

QStringList LimitedText::shownText(int width) const
{
    QStringList lines;
    layOut(width, [&](qsizetype offset, const QTextLine& line, double) {
        lines << m_text.mid(offset + line.textStart(), line.textLength()).trimmed();
    });
    return lines;
}

int LimitedText::heightForWidth(int width) const
{
    // Empty text still takes the height of one line. Spacing goes only between lines: three lines
    // of 16 with a spacing of 4 need 48 + 8 = 56.
    const int lines = std::max(shownLines(width), 1);
    const QFontMetricsF metrics(font());
    return static_cast<int>(std::ceil(lines * metrics.height() + (lines - 1) * m_lineSpacing));
}

int LimitedText::hintWidth() const
{
    // Before a layout has given it a width (a new widget is 640 wide), a narrow guess: a first
    // frame a line too tall rather than one that cuts the text.
    return testAttribute(Qt::WA_Resized) ? std::max(width(), 1) : guessedWidth;
}

QSize LimitedText::sizeHint() const
{
    const int width = hintWidth();
    return {width, heightForWidth(width)};
}

QSize LimitedText::minimumSizeHint() const
{
    // A zero minimum width lets a layout squeeze the text narrower than its hint; only the height
    // is insisted on.
    return {0, heightForWidth(hintWidth())};
}

void LimitedText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layouts keep the hints of the width this had before; its lines follow the new one.
    if (event->size().width() != event->oldSize().width() && heightForWidth(width()) != height())
        updateGeometry();
}

void LimitedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    layOut(width(), [&](qsizetype offset, const QTextLine& line, double top) {
        const QString text = m_text.mid(offset + line.textStart(), line.textLength());
        // drawText takes the baseline, not the top of the line, hence the added ascent.
        painter.drawText(QPointF(0, top + metrics.ascent()), text);
    });
}

} // namespace ostrel
