// The application's dark palette, its font roles, its spacing tokens and the few drawing tokens
// every control shares (hairline width, disabled opacity, the ease of hover and selection
// changes). Pages and kit controls take every colour and font from here or from Paper; none
// writes one inline. The stock
// Qt widgets a page cannot avoid (tooltips, menus, combo boxes, scroll bars, dialogs, plain
// labels, text selection) take the same roles from the application palette and style sheet that
// applyToApplication sets. Main thread (the GUI's); nothing throws.
#pragma once

#include <QColor>
#include <QConicalGradient>
#include <QFont>
#include <QString>

class QApplication;
class QPalette;

namespace ostrel::ZephylTheme {

[[nodiscard]] QColor bg();
[[nodiscard]] QColor surface();
[[nodiscard]] QColor raised();
[[nodiscard]] QColor line();
[[nodiscard]] QColor text();
[[nodiscard]] QColor text2();
[[nodiscard]] QColor muted();
[[nodiscard]] QColor dim(); // the same value as muted, under a name of its own
[[nodiscard]] QColor faint();
[[nodiscard]] QColor signal();
[[nodiscard]] QColor onSignal();
[[nodiscard]] QColor tally();
[[nodiscard]] QColor amber();
[[nodiscard]] QColor blue();
[[nodiscard]] QColor cyan();

// A note's colour: what was done in the calm muted colour, amber for what warns or was refused.
[[nodiscard]] QColor noteColor(bool done);
// `color` at `opacity` (0 to 1).
[[nodiscard]] QColor withOpacity(QColor color, double opacity);
// The record button's ring: an angular gradient from angle 0 through blue, cyan, signal, cyan,
// blue around `centre`.
[[nodiscard]] QConicalGradient brandRing(QPointF centre);

enum class Weight { regular, medium, semibold, bold, heavy };
// The family the studio's text is set in: "Inter" (Debian's fonts-inter, which has a face for
// every weight, so medium, semibold and bold differ as the styles say).
[[nodiscard]] QString fontFamily();
// The studio font at `size` points (one point is one device-independent pixel here): Inter, or
// the system font where Inter is not installed.
[[nodiscard]] QFont font(double size, Weight weight = Weight::regular);
// The system's fixed-width font: Inter has no monospaced form.
[[nodiscard]] QFont monoFont(double size, Weight weight = Weight::regular);
// The caption of sections and fields: 11 pt semibold with 0.88 pt tracking.
[[nodiscard]] QFont kickerFont();

// What the stock widgets take: window and text roles from the palette above, disabled texts in
// `faint`, text selection in `signal` over `bg`.
[[nodiscard]] QPalette applicationPalette();
// The looks a palette cannot give: tooltip, menu, combo-box list, scroll bar and push-button
// shapes (the combo box itself is ZephylStyle's, which a rule of its own here would override).
// No kit class derives from a widget it styles; the kit's text field is named only so that it
// keeps its own drawing (under any style sheet a line edit would paint its square panel over it).
[[nodiscard]] QString applicationStyleSheet();
// Sets ZephylStyle (Fusion, which draws from the palette on every desktop), the palette, the
// studio font and the style sheet on `application`, once at start-up before the first window.
void applyToApplication(QApplication& application);

inline constexpr double hairline = 1.0;
inline constexpr double disabledOpacity = 0.4;
inline constexpr int easeMilliseconds = 120;
inline constexpr int springMilliseconds = 250;

// The spacings of layouts (gaps, margins, insets), in points, smallest first. Pages take them by
// role rather than writing pixel values; a zero gap stays a plain 0.
namespace Space {
inline constexpr int hairline = 1;    // lines of a dense list
inline constexpr int hair = 2;        // rows of a list, a badge's inset
inline constexpr int lines = 3;       // the lines of one text block
inline constexpr int tight = 4;       // a mark and its text, a chip's inset
inline constexpr int snug = 5;        // the parts of a chat row
inline constexpr int small = 6;       // chips in a row, a label and its field
inline constexpr int compact = 7;     // a status chip's parts
inline constexpr int regular = 8;     // the usual gap between controls
inline constexpr int cosy = 9;        // a chat message's edge
inline constexpr int medium = 10;     // rows of a section
inline constexpr int mediumWide = 12; // a card's parts, a bar's controls
inline constexpr int large = 14;      // a card's inset
inline constexpr int largeWide = 16;  // an inspector's top and bottom
inline constexpr int roomy = 18;      // a page column's groups
inline constexpr int section = 20;    // between sections, an inspector's sides
inline constexpr int sectionGap = 22; // between an inspector's sections
inline constexpr int sectionWide = 24; // a page's sides, a bar's inset
inline constexpr int pageTop = 26;    // above a page's title
inline constexpr int page = 28;       // between a page's panes
inline constexpr int pageSide = 32;   // a page's sides
inline constexpr int pageWide = 56;   // the settings content's sides
inline constexpr int pageEnd = 60;    // room under the last row of a scrolled page
} // namespace Space

} // namespace ostrel::ZephylTheme

namespace ostrel {
namespace Space = ZephylTheme::Space;
} // namespace ostrel
