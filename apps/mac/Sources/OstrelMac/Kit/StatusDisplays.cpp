/*
 * Draws the small coloured and muted pieces of a row and lays them out. Setters store or pass on a
 * value and ask for a repaint, and the paint events read it later. StatusLabel hands one colour to
 * both its dot and its text. RowValue measures, shortens and paints the same composed string, so
 * the width it asks for and what it shows agree.
 */
#include "Kit/StatusDisplays.hpp"

#include "Kit/ZephylTheme.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>

#include <cmath>

namespace ostrel {

StatusDot::StatusDot(const QColor& color, double size, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(static_cast<int>(size), static_cast<int>(size));
}

void StatusDot::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a pen the disc fills the widget exactly; an outline would spread past the edge and
    // be clipped.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

StatusLabel::StatusLabel(const QString& text, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_dot(new StatusDot(color, 7, this))
    , m_text(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    m_text->setFont(ZephylTheme::font(13));
    setStatus(text, color);
}

void StatusLabel::setStatus(const QString& text, const QColor& color)
{
    m_dot->setColor(color);
    m_text->setText(text);
    QPalette colours = m_text->palette();
    colours.setColor(QPalette::WindowText, color);
    m_text->setPalette(colours);
}

QString StatusLabel::text() const
{
    return m_text->text();
}

RowValue::RowValue(const QString& text, bool mono, bool chevron, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_chevron(chevron)
{
    setFont(mono ? ZephylTheme::monoFont(12) : ZephylTheme::font(13));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void RowValue::setValue(const QString& text)
{
    m_text = text;
    // The layout reads the new size hint here. The repaint is asked for separately, because a text
    // of equal width leaves the geometry unchanged.
    updateGeometry();
    update();
}

QString RowValue::shownText() const
{
    return m_chevron ? m_text + QStringLiteral(" \u203A") : m_text;
}

QString RowValue::visibleText() const
{
    // The chevron is part of the string being shortened, and the cut in the middle keeps it at the
    // end.
    return QFontMetricsF(font()).elidedText(shownText(), Qt::ElideMiddle, width());
}

QSize RowValue::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up: a text 40.2 wide asks for 41, since 40 would make visibleText() shorten it.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(shownText()))),
        static_cast<int>(std::ceil(metrics.height())));
}

QSize RowValue::minimumSizeHint() const
{
    // A long value may shrink to 24, while a text only 10 wide asks for just 10.
    return QSize(std::min(sizeHint().width(), 24), sizeHint().height());
}

void RowValue::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(ZephylTheme::muted());
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, visibleText());
}

InspectorRow::InspectorRow(const QString& title, double height, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , m_trailing(trailing)
{
    setMinimumHeight(static_cast<int>(height));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* label = new QLabel(title, this);
    label->setObjectName("inspectorRowTitle");
    label->setFont(ZephylTheme::font(14));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, ZephylTheme::text());
    label->setPalette(colours);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // A null control leaves just the title. Otherwise the row becomes the control's parent and
    // deletes it with itself.
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

} // namespace ostrel
