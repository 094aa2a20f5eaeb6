/*
 * Keeps a text field as tall as its wrapped text. Text, width and font changes all lead to fit,
 * which measures the lines through lineHeights, stores the total in m_textHeight and asks the
 * layout for a new size; sizeHint turns that height into the field's own. The resize that follows
 * runs fit again, and it stops there once the height is unchanged. Focus drives m_focus, whose
 * value colours the border drawn in event.
 */
#include "Kit/GrowingField.hpp"

#include "Kit/KitField.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

constexpr double radius = 6;
constexpr int sideMargin = 10;
constexpr int endMargin = 6;

} // namespace

GrowingField::GrowingField(const QString& placeholder, std::optional<int> maxLines, Return onReturn, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_maxLines(maxLines)
    , m_return(onReturn)
    , m_focus(new KitEase(this, ZephylTheme::easeMilliseconds))
{
    setFrameShape(QFrame::NoFrame);
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    setFont(ZephylTheme::font(13));
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With a fixed vertical policy the height comes from sizeHint alone, so growing means changing
    // the hint and calling updateGeometry.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    setViewportMargins(sideMargin, endMargin, sideMargin, endMargin);
    // The viewport must not paint over the card that event draws on the field behind it.
    viewport()->setAutoFillBackground(false);
    setThemeFieldColours(*this);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingField::fit);
    // Starts at one line, rounded up, and is read after setFont because it depends on the field's
    // font.
    m_textHeight = static_cast<int>(std::ceil(QFontMetricsF(font()).lineSpacing()));
}

// Lays the text out a second time, apart from the editor's own layout, and returns one height per
// wrapped line across all paragraphs. The width is kept to at least 1 for a viewport that has no
// room yet.
std::vector<double> GrowingField::lineHeights() const
{
    // Laid out as the field lays out its text: at word boundaries, a long word anywhere, in the
    // width of the text area.
    const double width = std::max(1, viewport()->width() - cursorWidth());
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    std::vector<double> heights;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            heights.push_back(line.height());
        }
        layout.endLayout();
    }
    return heights;
}

int GrowingField::lines() const
{
    return std::max<int>(1, static_cast<int>(lineHeights().size()));
}

QSize GrowingField::sizeHint() const
{
    // The margins above and below the viewport are added to the text: a text height of 47 gives 47
    // + 2 * 6 = 59.
    return {200, m_textHeight + 2 * endMargin};
}

QSize GrowingField::minimumSizeHint() const
{
    return {60, sizeHint().height()};
}

void GrowingField::fit()
{
    auto heights = lineHeights();
    const double oneLine = QFontMetricsF(font()).lineSpacing();
    if (heights.empty())
        heights.push_back(oneLine);
    const bool overflows = m_maxLines && static_cast<int>(heights.size()) > *m_maxLines;
    // With a limit of 5 and 8 lines of text, only the first 5 heights count towards the total and
    // the rest is reached by scrolling.
    if (overflows)
        heights.resize(static_cast<std::size_t>(*m_maxLines));
    double total = 0;
    for (const double height : heights)
        total += height;
    // Only text past the last line it may grow to scrolls.
    setVerticalScrollBarPolicy(overflows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int wanted = static_cast<int>(std::ceil(total));
    // This return ends the cycle of fit, new geometry, resize and fit again.
    if (wanted == m_textHeight)
        return;
    m_textHeight = wanted;
    updateGeometry();
}

void GrowingField::resizeEvent(QResizeEvent* event)
{
    // The base class goes first so that the viewport has its new width when fit measures.
    QPlainTextEdit::resizeEvent(event);
    fit();
    // Typing onto a new line scrolls the field before it has grown; once the text fits, it all shows.
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        verticalScrollBar()->setValue(0);
}

void GrowingField::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && m_return == Return::sends && !event->modifiers().testFlag(Qt::ShiftModifier)) {
        // Returning before the base class keeps the line break out of the text. The signal goes
        // out for empty text too, and the text stays in the field; clearing it is left to the
        // receiver.
        emit submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool GrowingField::event(QEvent* event)
{
    // The border is the field's own, around the viewport that holds the text.
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        const QColor edge = KitPainting::blend(ZephylTheme::line(),
            ZephylTheme::withOpacity(ZephylTheme::signal(), 0.7), m_focus->value());
        KitPainting::roundedCard(painter, QRectF(rect()), radius, ZephylTheme::bg(), edge);
        // Paint events for the field itself end here; the text is painted through the viewport's
        // own events, which do not pass this branch.
        return true;
    }
    return QPlainTextEdit::event(event);
}

void GrowingField::focusInEvent(QFocusEvent* event)
{
    m_focus->setTarget(true);
    QPlainTextEdit::focusInEvent(event);
}

void GrowingField::focusOutEvent(QFocusEvent* event)
{
    m_focus->setTarget(false);
    QPlainTextEdit::focusOutEvent(event);
}

void GrowingField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        KitPainting::setFaded(*this, !isEnabled());
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fit();
}

} // namespace ostrel
