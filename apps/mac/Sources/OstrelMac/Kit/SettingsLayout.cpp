#include "Kit/SettingsLayout.hpp"

#include "Kit/PageFrame.hpp"
#include "ZephylTheme.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

QLabel* label(const QString& text, double size, const QColor& color, QWidget* parent)
{
    auto* result = new QLabel(text, parent);
    result->setFont(ZephylTheme::font(size));
    QPalette colours = result->palette();
    colours.setColor(QPalette::WindowText, color);
    result->setPalette(colours);
    return result;
}

constexpr int detailLines = 2;
constexpr double detailMinimum = 56;

} // namespace

SettingsGroup::SettingsGroup(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new Kicker(title, ZephylTheme::muted(), this));
    auto* card = new PaperCard(ZephylTheme::surface(), 12, ZephylTheme::line(), this);
    m_rows = card->content();
    column->addWidget(card);
}

void SettingsGroup::addRow(QWidget* row)
{
    m_rows->addWidget(row);
}

SettingsRow::SettingsRow(const QString& title, const QString& detail, double height, bool divider,
    QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , m_divider(divider)
{
    setMinimumHeight(static_cast<int>(detail.isEmpty() ? height : std::max(height, detailMinimum)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(14);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    QLabel* name = label(title, 14, ZephylTheme::text(), this);
    name->setObjectName("settingsRowTitle");
    name->setWordWrap(true);
    text->addWidget(name);
    if (!detail.isEmpty()) {
        QLabel* explanation = label(detail, 12, ZephylTheme::muted(), this);
        explanation->setObjectName("settingsRowDetail");
        explanation->setWordWrap(true);
        explanation->setMaximumHeight(QFontMetrics(explanation->font()).lineSpacing() * detailLines);
        text->addWidget(explanation);
    }
    row->addLayout(text, 1);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

void SettingsRow::paintEvent(QPaintEvent*)
{
    if (m_divider)
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), ZephylTheme::line());
}

NoteLine::NoteLine(const QString& text, const QColor& color, QWidget* parent)
    : QLabel(parent)
{
    setFont(ZephylTheme::font(12));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, color);
    setPalette(colours);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setNote(text);
}

void NoteLine::setNote(const QString& text)
{
    setText(text);
    setVisible(!text.isEmpty());
}

} // namespace ostrel
