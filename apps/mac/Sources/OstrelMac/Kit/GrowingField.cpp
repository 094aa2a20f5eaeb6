#include "Kit/GrowingField.hpp"

#include "Kit/KitPainting.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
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
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    setViewportMargins(sideMargin, endMargin, sideMargin, endMargin);
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, ZephylTheme::text());
    colours.setColor(QPalette::PlaceholderText, ZephylTheme::muted());
    colours.setColor(QPalette::Highlight, ZephylTheme::withOpacity(ZephylTheme::signal(), 0.35));
    colours.setColor(QPalette::HighlightedText, ZephylTheme::text());
    setPalette(colours);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingField::fit);
}

int GrowingField::lines() const
{
    // Wrapped as the field wraps its text: at word boundaries, a long word anywhere.
    const double width = std::max(1, viewport()->width() - cursorWidth());
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int count = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), font());
        layout.setTextOption(option);
        layout.beginLayout();
        int blockLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++blockLines;
        }
        layout.endLayout();
        count += std::max(1, blockLines);
    }
    return std::max(1, count);
}

QSize GrowingField::sizeHint() const
{
    const int step = QFontMetrics(font()).lineSpacing();
    return {200, m_shownLines * step + 2 * endMargin};
}

QSize GrowingField::minimumSizeHint() const
{
    return {60, sizeHint().height()};
}

void GrowingField::fit()
{
    const int wanted = m_maxLines ? std::min(lines(), *m_maxLines) : lines();
    if (wanted == m_shownLines)
        return;
    m_shownLines = wanted;
    updateGeometry();
}

void GrowingField::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    fit();
}

void GrowingField::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && m_return == Return::sends && !event->modifiers().testFlag(Qt::ShiftModifier)) {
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
}

} // namespace ostrel
