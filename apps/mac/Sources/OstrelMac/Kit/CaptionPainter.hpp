// The one painter of motion captions (headlines, lower thirds, callouts, bubble moves), shared by
// the take player's overlay and the compositor of layered edits so that both show a caption alike.
// Boxes are given in the picture's pixels (y down) and scaled into the view; banners are 84 % of
// the view wide and 44 high, lower thirds ending at 92 % of the height, the rest starting at 10 %.
// Callouts are white cards with dark text, the rest dark cards with light text. QPainter only, so
// any thread may paint into its own QImage.
#pragma once

#include "Playback/PictureMotion.hpp"

#include <QRectF>
#include <QSizeF>

#include <vector>

class QPainter;

namespace ostrel::CaptionPainter {

// A caption's box in view units: callouts and bubble moves with a box of at least 1 × 1 and a
// picture of at least 2 × 2 scaled from picture pixels, every other one the banner.
[[nodiscard]] QRectF box(const PictureCaption& caption, int sourceWidth, int sourceHeight, QSizeF view);

// Paints the captions whose opacity is above 0, later over earlier. `headline` is the horizontal
// alignment of headline text (the player and the compositor each have their own); the others are
// left-aligned. A caption whose padded text box is 1 unit or less across or down gets no text.
void paint(QPainter& painter, const std::vector<PictureCaption>& captions, int sourceWidth, int sourceHeight, QSizeF view,
    Qt::Alignment headline);

} // namespace ostrel::CaptionPainter
