#include "Kit/CaptionPainter.hpp"

#include "Kit/ZephylTheme.hpp"

#include <QColor>
#include <QPainter>
#include <QString>

#include <algorithm>

namespace ostrel {
namespace {

constexpr double bannerHeight = 44;
constexpr double bannerMargin = 0.08;
// The caption boxes are part of the picture, not of the studio's chrome: a white card for
// callouts, dark cards for the rest.
constexpr double calloutBoxAlpha = 0.88;
constexpr double calloutTextWhite = 0.086;
constexpr double darkBoxAlpha = 0.72;
constexpr double darkTextWhite = 0.961;

QColor grey(double white, double alpha)
{
    return QColor::fromRgbF(static_cast<float>(white), static_cast<float>(white), static_cast<float>(white),
        static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
}

} // namespace

QRectF CaptionPainter::box(const PictureCaption& caption, int sourceWidth, int sourceHeight, QSizeF view)
{
    const double sw = sourceWidth;
    const double sh = sourceHeight;
    const double vw = view.width();
    const double vh = view.height();
    if ((caption.kind == "bubble-move" || caption.kind == "callout") && sw > 1 && sh > 1 && caption.w >= 1 && caption.h >= 1)
        return {vw * caption.x / sw, vh * caption.y / sh, vw * caption.w / sw, vh * caption.h / sh};
    const double margin = vw * bannerMargin;
    const double top = caption.kind == "lower-third" ? 0.92 * vh - bannerHeight : 0.1 * vh;
    return {margin, top, vw - 2 * margin, bannerHeight};
}

void CaptionPainter::paint(QPainter& painter, const std::vector<PictureCaption>& captions, int sourceWidth, int sourceHeight,
    QSizeF view, Qt::Alignment headline)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& caption : captions) {
        if (!(caption.opacity > 0))
            continue;
        const auto rect = box(caption, sourceWidth, sourceHeight, view);
        const bool callout = caption.kind == "callout";
        painter.setPen(Qt::NoPen);
        painter.setBrush(callout ? grey(1, calloutBoxAlpha * caption.opacity) : grey(0, darkBoxAlpha * caption.opacity));
        if (caption.kind == "bubble-move") {
            painter.drawEllipse(rect);
            continue;
        }
        painter.drawRect(rect);
        if (caption.text.empty())
            continue;
        const auto ink = PictureMotion::captionInk(caption.kind, sourceWidth, sourceHeight, view.width(), view.height());
        const auto inset = rect.adjusted(ink.padX, ink.padY, -ink.padX, -ink.padY);
        if (inset.width() <= 1 || inset.height() <= 1)
            continue;
        painter.setFont(ZephylTheme::font(ink.font, ZephylTheme::Weight::semibold));
        painter.setPen(grey(callout ? calloutTextWhite : darkTextWhite, caption.opacity));
        const auto across = caption.kind == "headline" ? headline : Qt::Alignment(Qt::AlignLeft);
        const int flags = static_cast<int>(across | Qt::AlignTop) | static_cast<int>(Qt::TextWordWrap);
        painter.drawText(inset, flags, QString::fromStdString(caption.text));
    }
    painter.restore();
}

} // namespace ostrel
