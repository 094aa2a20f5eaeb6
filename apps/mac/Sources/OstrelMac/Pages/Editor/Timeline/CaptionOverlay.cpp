/*
 * Paints the caption that is current at the playhead clock's time. A new time from the clock and a
 * new set of lines both lead to refresh, which renews the accessible name and asks for a repaint.
 * Painting then looks the line up again and has it measured and placed for the widget's present
 * size, so no laid-out caption is kept that could go stale.
 */
#include "Pages/Editor/Timeline/CaptionOverlay.hpp"

#include "Pages/Editor/Timeline/PlayheadClock.hpp"
#include "Takes/CaptionTrack.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace ostrel {
namespace {

constexpr double sizeShare = 0.05;
constexpr double smallest = 11;
constexpr double largest = 30;
constexpr double widest = 0.86;
constexpr double sideInset = 0.6;
constexpr double endInset = 0.3;
// The insets and the corner are shares of the type size, so the box keeps its proportions as the
// type grows; widest is a share of the area's width.
constexpr double cornerShare = 0.35;
constexpr double boxAlpha = 0.68;
constexpr double raised = 0.06; // the box stands this share of the height above the bottom edge
constexpr int mostLines = 2;

// The words broken into at most two lines within `width`, the last one elided when more follow.
QStringList brokenLines(const QString& words, const QFont& font, double width)
{
    QTextLayout layout(words, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        auto line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the line's length is read, since it decides how many
        // words the line takes.
        line.setLineWidth(width);
        // The last line allowed takes all the words that are left, not just those that fit, so
        // that the eliding sees the overflow. simplified() turns line breaks in the rest into
        // spaces and keeps it on one line.
        if (lines.size() == mostLines - 1) {
            const QFontMetricsF metrics(font);
            lines << metrics.elidedText(words.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << words.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

CaptionOverlay::CaptionOverlay(PlayheadClock& clock, QWidget* parent) : QWidget(parent), m_clock(clock)
{
    setObjectName(QStringLiteral("captionOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(&m_clock, &PlayheadClock::msChanged, this, &CaptionOverlay::refresh);
}

void CaptionOverlay::setLines(std::vector<CaptionLine> lines)
{
    m_lines = std::move(lines);
    refresh();
}

void CaptionOverlay::refresh()
{
    const auto line = shown();
    setAccessibleName(line ? QStringLiteral("Caption: ") + QString::fromStdString(line->text) : QString());
    update();
}

std::optional<CaptionLine> CaptionOverlay::shown() const
{
    return CaptionTrack::line(m_clock.ms(), m_lines);
}

double CaptionOverlay::captionSize(double height)
{
    // A height of 400 gives 20 points; 200 would give 10 and is raised to 11, 800 would give 40
    // and is held at 30.
    return std::max(std::min(height * sizeShare, largest), smallest);
}

std::optional<CaptionOverlay::Layout> CaptionOverlay::layout(QSizeF area) const
{
    const auto line = shown();
    if (!line)
        return std::nullopt;
    Layout result;
    result.size = captionSize(area.height());
    const auto font = ZephylTheme::font(result.size, ZephylTheme::Weight::semibold);
    const double across = result.size * sideInset;
    const double down = result.size * endInset;
    // An area of 640 by 360 has 18-point type and insets of 10.8, which leaves 550.4 - 21.6 =
    // 528.8 for the words. The floor of 1 keeps the width positive in a tiny area.
    const double room = std::max(area.width() * widest - 2 * across, 1.0);
    const auto lines = brokenLines(QString::fromStdString(line->text), font, room);
    result.words = lines.join(QLatin1Char('\n'));
    const QFontMetricsF metrics(font);
    double textWidth = 0;
    for (const auto& each : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(each));
    textWidth = std::min(textWidth, room);
    // Text that gives no lines still gets a box one line high.
    const double textHeight = metrics.lineSpacing() * static_cast<double>(std::max<qsizetype>(lines.size(), 1));
    const double boxWidth = textWidth + 2 * across;
    const double boxHeight = textHeight + 2 * down;
    const double bottom = area.height() * (1 - raised);
    result.box = QRectF((area.width() - boxWidth) / 2, bottom - boxHeight, boxWidth, boxHeight);
    result.text = result.box.adjusted(across, down, -across, -down);
    return result;
}

void CaptionOverlay::paintEvent(QPaintEvent*)
{
    const auto caption = layout(size());
    if (!caption)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    const double radius = caption->size * cornerShare;
    box.addRoundedRect(caption->box, radius, radius);
    QColor shade(Qt::black);
    shade.setAlphaF(static_cast<float>(boxAlpha));
    painter.fillPath(box, shade);
    painter.setFont(ZephylTheme::font(caption->size, ZephylTheme::Weight::semibold));
    painter.setPen(Qt::white);
    // The words carry their own line breaks and no wrap flag is passed, so the painter keeps the
    // lines as measured.
    painter.drawText(caption->text, static_cast<int>(Qt::AlignHCenter | Qt::AlignTop), caption->words);
}

} // namespace ostrel
