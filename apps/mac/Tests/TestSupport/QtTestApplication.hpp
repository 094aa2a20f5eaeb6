// The one QApplication of each interface test executable (offscreen, as the test main sets; on the
// test X server for the integration tests), themed as the studio themes its own at start-up, and
// small helpers to render a widget, read its pixels and keep screenshots under the build folder.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

namespace ostrel::testing {

// Lays the widget out at `size` (its size hint when empty), shows it and renders it.
QImage render(QWidget& widget, QSize size = {});
// Renders the shown widget and its children at `scale` device pixels per point.
QImage renderAt(QWidget& widget, double scale);
// Shows `window` as the active window, so that it can take the keyboard focus.
void activate(QWidget& window);
// Whether two colours differ by at most `tolerance` in each channel.
bool near(const QColor& a, const QColor& b, int tolerance = 6);
// Writes `image` as `<build>/screenshots/kit/<name>.png` and returns the path.
QString saveScreenshot(const QImage& image, const QString& name);

} // namespace ostrel::testing
