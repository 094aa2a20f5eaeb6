/*
 * Builds every colour and font anew at each call and keeps no state, so a caller may alter what it
 * gets without touching anyone else's. The fonts start from the system's own families, which
 * QFontDatabase can give only once the application object exists.
 */
#include "ZephylTheme.hpp"

#include <QFontDatabase>

namespace ostrel {

namespace {

QColor rgb(int red, int green, int blue)
{
    return QColor(red, green, blue);
}

QFont::Weight qtWeight(ZephylTheme::Weight weight)
{
    // Without a default case the compiler can warn about a weight added later; the return below
    // covers values outside the enum.
    switch (weight) {
    case ZephylTheme::Weight::regular: return QFont::Normal;
    case ZephylTheme::Weight::medium: return QFont::Medium;
    case ZephylTheme::Weight::semibold: return QFont::DemiBold;
    case ZephylTheme::Weight::bold: return QFont::Bold;
    case ZephylTheme::Weight::heavy: return QFont::Black;
    }
    return QFont::Normal;
}

} // namespace

QColor ZephylTheme::bg() { return rgb(12, 13, 15); }
QColor ZephylTheme::surface() { return rgb(22, 24, 27); }
QColor ZephylTheme::raised() { return rgb(30, 32, 36); }
QColor ZephylTheme::line() { return rgb(38, 41, 46); }
QColor ZephylTheme::text() { return rgb(237, 234, 227); }
QColor ZephylTheme::text2() { return rgb(201, 199, 193); }
QColor ZephylTheme::muted() { return rgb(140, 143, 148); }
QColor ZephylTheme::dim() { return muted(); }
QColor ZephylTheme::faint() { return rgb(92, 96, 102); }
QColor ZephylTheme::signal() { return rgb(60, 255, 107); }
QColor ZephylTheme::onSignal() { return rgb(6, 32, 15); }
QColor ZephylTheme::tally() { return rgb(255, 59, 48); }
QColor ZephylTheme::amber() { return rgb(255, 179, 64); }
QColor ZephylTheme::blue() { return rgb(47, 123, 255); }
QColor ZephylTheme::cyan() { return rgb(25, 211, 255); }

QColor ZephylTheme::withOpacity(QColor color, double opacity)
{
    // Replaces the colour's alpha rather than scaling it: 0.5 on a colour already at 0.5 gives
    // 0.5, not 0.25.
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QConicalGradient ZephylTheme::brandRing(QPointF centre)
{
    QConicalGradient gradient(centre, 0);
    // The same blue at 0 and 1 closes the ring without a seam, and the stops mirror each other
    // around signal at the half turn.
    gradient.setColorAt(0.0, blue());
    gradient.setColorAt(0.25, cyan());
    gradient.setColorAt(0.5, signal());
    gradient.setColorAt(0.75, cyan());
    gradient.setColorAt(1.0, blue());
    return gradient;
}

QFont ZephylTheme::font(double size, Weight weight)
{
    QFont result = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Adding 0.5 before the cut rounds to the nearest whole pixel: 12.4 gives 12 and 12.5 gives
    // 13. A pixel size also keeps the text independent of the screen's logical DPI.
    result.setPixelSize(static_cast<int>(size + 0.5));
    result.setWeight(qtWeight(weight));
    return result;
}

QFont ZephylTheme::monoFont(double size, Weight weight)
{
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Matters only if the named family cannot be found: Qt then looks for another fixed-width
    // font.
    result.setStyleHint(QFont::Monospace);
    result.setPixelSize(static_cast<int>(size + 0.5));
    result.setWeight(qtWeight(weight));
    return result;
}

QFont ZephylTheme::kickerFont()
{
    QFont result = font(11, Weight::semibold);
    // The spacing is absolute, 0.08 of the 11 pixel size, so it has to be changed along with that
    // size.
    result.setLetterSpacing(QFont::AbsoluteSpacing, 0.88);
    // Changes only how the text is drawn; the string a widget holds keeps its own case.
    result.setCapitalization(QFont::AllUppercase);
    return result;
}

} // namespace ostrel
