// The page kit's secondary colours and gradients: tracks, clip bars, floating panels, badges over
// video and brand fills, beside the main palette of ZephylTheme. Gradients are made for the
// rectangle they fill. Main thread; nothing throws.
#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

namespace ostrel::Paper {

[[nodiscard]] QColor track();
[[nodiscard]] QColor switchOff();
[[nodiscard]] QColor clip();
[[nodiscard]] QColor clipLight();
[[nodiscard]] QColor danger();
[[nodiscard]] QColor onAmber();
[[nodiscard]] QColor avatar();
[[nodiscard]] QColor floatFill(); // "float" in the palette's own names
[[nodiscard]] QColor floatEdge();
[[nodiscard]] QColor glass(); // bg at 82 % opacity

[[nodiscard]] QLinearGradient wallpaper(const QRectF& rect);
[[nodiscard]] QLinearGradient brandDiagonal(const QRectF& rect);
[[nodiscard]] QLinearGradient brandVertical(const QRectF& rect);
[[nodiscard]] QLinearGradient portrait(const QRectF& rect);

} // namespace ostrel::Paper
