/*
 * Lays the given lines out as labels inside a button and keeps those labels in the order they were
 * passed. That order is the index setLineColor and lineText take, so callers address a line by its
 * position in the constructor's vector. The chosen state lives apart from the labels: setChosen
 * stores it and asks for a repaint, and paintEvent draws the fill behind them.
 */
#include "Pages/Quick/QuickReviewRows.hpp"

#include "Kit/ZephylTheme.hpp"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ostrel {

QuickReviewRow::QuickReviewRow(const std::vector<Line>& lines, double spacing, double inset, double minimumHeight,
    QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setMinimumHeight(static_cast<int>(minimumHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(static_cast<int>(inset), 0, static_cast<int>(inset), 0);
    column->setSpacing(static_cast<int>(spacing));
    for (const Line& line : lines) {
        auto* label = new QLabel(line.text, this);
        label->setTextFormat(Qt::PlainText);
        label->setFont(line.font);
        label->setWordWrap(line.wraps);
        QPalette ink = label->palette();
        ink.setColor(QPalette::WindowText, line.color);
        label->setPalette(ink);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A line that does not wrap gives up its width hint, so a long text is cut at the row's
        // edge instead of forcing the list wider.
        if (!line.wraps)
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(label);
        m_labels.push_back(label);
    }
    // The button has no text of its own, so the last line names it for a screen reader: a row of
    // time and words is announced by its words.
    if (!lines.empty())
        setAccessibleName(lines.back().text);
}

void QuickReviewRow::setChosen(bool chosen)
{
    if (m_chosen == chosen)
        return;
    m_chosen = chosen;
    update();
}

void QuickReviewRow::setLineColor(int index, const QColor& color)
{
    if (index < 0 || index >= static_cast<int>(m_labels.size()))
        return;
    QLabel* label = m_labels[static_cast<std::size_t>(index)];
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, color);
    label->setPalette(ink);
}

QString QuickReviewRow::lineText(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_labels.size()))
        return {};
    return m_labels[static_cast<std::size_t>(index)]->text();
}

void QuickReviewRow::paintEvent(QPaintEvent*)
{
    if (!m_chosen)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(shape, ZephylTheme::raised());
}

} // namespace ostrel
