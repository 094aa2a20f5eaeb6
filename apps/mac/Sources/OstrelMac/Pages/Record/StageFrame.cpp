/*
 * Lays out and paints two widgets that let mouse events through to what lies below them.
 * StageFrame::refresh works out the picture's box, then shows, fills and places the badge from it;
 * painting works out the same box again for the outline, so nothing about it is stored. The badge
 * keeps only its finished strings, and its size and its painting measure them with the same two
 * fonts, so those two must change together.
 */
#include "Pages/Record/StageFrame.hpp"

#include "App/StageReadings.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/Paper.hpp"
#include "Studio/StudioStage.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace ostrel {

namespace {

constexpr double badgeHeight = 26;
constexpr double badgeMargin = 10;
constexpr double dotSide = 6;
constexpr double gap = 8;

QFont titleFont()
{
    return ZephylTheme::font(12, ZephylTheme::Weight::medium);
}

QFont sizeFont()
{
    return ZephylTheme::monoFont(11); // digits of equal width
}

} // namespace

ProgramBadge::ProgramBadge(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("programBadge");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setContent({}, 0, 0, {});
}

void ProgramBadge::setContent(const QString& title, std::int64_t width, std::int64_t height, const QString& detail)
{
    const QString shownTitle = QString::fromStdString(StageReadings::badgeTitle(title.toStdString()));
    const QString shownSize = QString::fromStdString(StageReadings::badgeSize(width, height, detail.toStdString()));
    // Compared after formatting, so a call that leaves both strings as they were neither resizes
    // nor repaints. StageFrame::refresh calls this each time it has a box.
    if (shownTitle == m_title && shownSize == m_size)
        return;
    m_title = shownTitle;
    m_size = shownSize;
    resize(sizeHint());
    update();
}

// Adds up the steps paintEvent walks: 10 + 10 for the margins, 6 for the dot and 8 for the gap
// make 34 before the title's width. The size text brings a gap of its own only when there is one.
QSize ProgramBadge::sizeHint() const
{
    double width = badgeMargin * 2 + dotSide + gap + QFontMetricsF(titleFont()).horizontalAdvance(m_title);
    if (!m_size.isEmpty())
        width += gap + QFontMetricsF(sizeFont()).horizontalAdvance(m_size);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(badgeHeight)};
}

void ProgramBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Paper::glass());
    painter.drawRoundedRect(QRectF(rect()), 7, 7);
    double x = badgeMargin;
    painter.setBrush(ZephylTheme::signal());
    // Centred in the height: (26 - 6) / 2 puts the dot's top at 10. The title then starts at 10 +
    // 6 + 8 = 24.
    painter.drawEllipse(QRectF(x, (badgeHeight - dotSide) / 2, dotSide, dotSide));
    x += dotSide + gap;
    painter.setFont(titleFont());
    painter.setPen(ZephylTheme::text());
    const double titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(m_title);
    painter.drawText(QRectF(x, 0, titleWidth + 1, badgeHeight), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    if (m_size.isEmpty())
        return;
    x += titleWidth + gap;
    painter.setFont(sizeFont());
    painter.setPen(ZephylTheme::muted());
    painter.drawText(QRectF(x, 0, width() - x, badgeHeight), Qt::AlignLeft | Qt::AlignVCenter, m_size);
}

StageFrame::StageFrame(std::shared_ptr<DisplayPreview> preview, QWidget* parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
    , m_badge(new ProgramBadge(this))
{
    setObjectName("stageFrame");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
}

void StageFrame::setTitle(const QString& title)
{
    m_title = title;
    refresh();
}

// Without a picture the whole widget counts as the box. With one, StudioStage::fitted decides, and
// no box from it means neither badge nor outline.
std::optional<QRectF> StageFrame::frameBox() const
{
    const std::shared_ptr<const Compositor::PreviewImage>& image = m_preview->image();
    if (!image)
        return QRectF(rect());
    const std::optional<StudioStage::Box> box = StudioStage::fitted(width(), height(), image->width, image->height);
    if (!box)
        return std::nullopt;
    return QRectF(box->x, box->y, box->width, box->height);
}

void StageFrame::refresh()
{
    const std::optional<QRectF> box = frameBox();
    m_badge->setVisible(box.has_value());
    if (box) {
        // The box follows the preview image's size, while the badge names the compositor's canvas
        // size.
        const OutputFrame canvas = m_preview->compositor().canvasSize();
        m_badge->setContent(m_title, canvas.width, canvas.height, {});
        m_badge->move(static_cast<int>(std::round(box->x() + 14)), static_cast<int>(std::round(box->y() + 8)));
    }
    update();
}

void StageFrame::paintEvent(QPaintEvent*)
{
    const std::optional<QRectF> box = frameBox();
    if (!box)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill is transparent because the frame lies over the picture and must not cover it.
    KitPainting::roundedCard(painter, *box, 12, Qt::transparent, ZephylTheme::line());
}

void StageFrame::resizeEvent(QResizeEvent*)
{
    // The box depends on the widget's own size, so the badge has to be placed again.
    refresh();
}

} // namespace ostrel
