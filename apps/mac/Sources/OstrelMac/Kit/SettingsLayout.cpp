/*
 * Builds the settings lists out of plain Qt layouts: a group stacks a caption over a card and puts
 * its rows into the card's own layout, and a row sets its texts beside an optional trailing
 * control. The explanation paints itself, and one wrapping routine decides the height it asks for,
 * the lines it draws and the lines a row reports, so the three agree at a given width. Widgets
 * built here take their theme fonts once, at construction, while the explanation's ink and the
 * divider's colour are looked up at each paint.
 */
#include "Kit/SettingsLayout.hpp"

#include "Kit/PageFrame.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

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

// A row's explanation: wrapped onto at most two lines, the second cut with an ellipsis when the
// text needs more, and as tall as the lines it shows, so the row grows to hold them whole.
class DetailText final : public QWidget {
public:
    DetailText(const QString& text, QWidget* parent)
        : QWidget(parent)
        , m_text(text)
    {
        setObjectName("settingsRowDetail");
        setAccessibleName(text);
        setFont(ZephylTheme::font(12));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Lays the text out afresh on each call and keeps no cache, so a changed width needs no
    // invalidation. A word wider than the line is broken inside the word.
    [[nodiscard]] QStringList lines(int width) const
    {
        const QFontMetricsF metrics(font());
        QTextLayout layout(m_text, font());
        QTextOption wrapping;
        wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrapping);
        QStringList result;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // With detailLines at 2, one finished line means this is the last that may show. It
            // takes the whole remaining text rather than the wrapped piece, so that the elision
            // can tell whether anything is left over; simplified() turns line breaks in it into
            // single spaces.
            if (result.size() == detailLines - 1) {
                const QString rest = m_text.mid(line.textStart()).simplified();
                result << metrics.elidedText(rest, Qt::ElideRight, width);
                break;
            }
            result << m_text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return result;
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        // Counts at least one line, and rounds up so the last line is not clipped: two lines of
        // 14.4 ask for 29, not 28.
        return static_cast<int>(std::ceil(std::max<qsizetype>(1, lines(width).size()) * lineHeight()));
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        // As a wrapping label asks: its one-line width, up to some sixty characters.
        const QFontMetricsF metrics(font());
        const double natural = std::min(metrics.horizontalAdvance(m_text), metrics.averageCharWidth() * 60);
        return QSize(static_cast<int>(std::ceil(natural)), static_cast<int>(std::ceil(lineHeight())));
    }
    // A minimum width of 0 lets the layout squeeze the explanation and wrap it, instead of the
    // text forcing the row wider.
    [[nodiscard]] QSize minimumSizeHint() const override { return QSize(0, static_cast<int>(std::ceil(lineHeight()))); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(ZephylTheme::muted());
        const double ascent = QFontMetricsF(font()).ascent();
        const QStringList shown = lines(width());
        // drawText takes the baseline, hence the ascent; the step is the same lineHeight() that
        // heightForWidth() multiplies.
        for (qsizetype i = 0; i < shown.size(); ++i)
            painter.drawText(QPointF(0, static_cast<double>(i) * lineHeight() + ascent), shown[i]);
    }

private:
    [[nodiscard]] double lineHeight() const { return QFontMetricsF(font()).lineSpacing(); }

    QString m_text;
};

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
    // A height of 44 gives 44 without a detail and 56 with one; a height of 64 stays 64 either
    // way.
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
        m_detail = new DetailText(detail, this);
        text->addWidget(m_detail);
    }
    row->addLayout(text, 1);
    if (trailing) {
        // The row becomes the control's Qt parent and so deletes it with itself.
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

QStringList SettingsRow::shownDetail() const
{
    // The cast holds because the constructor is the one place that sets m_detail, and it stores a
    // DetailText there.
    return m_detail ? static_cast<const DetailText*>(m_detail)->lines(m_detail->width()) : QStringList();
}

void SettingsRow::paintEvent(QPaintEvent*)
{
    // The hairline is the row's bottom pixel line, inside the layout's lower margin of 8, so the
    // children do not cover it.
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
