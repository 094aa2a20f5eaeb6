// The one QApplication of each interface test executable (offscreen, as the test main sets; on the
// test X server for the integration tests), and small helpers to render a widget and read its
// pixels.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace ostrel::testing {

// Lays the widget out at `size` (its size hint when empty), shows it and renders it.
QImage render(QWidget& widget, QSize size = {});
// Whether two colours differ by at most `tolerance` in each channel.
bool near(const QColor& a, const QColor& b, int tolerance = 6);

} // namespace ostrel::testing
