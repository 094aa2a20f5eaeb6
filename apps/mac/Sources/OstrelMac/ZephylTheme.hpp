// The application's dark palette, its font roles and the few drawing tokens every control shares
// (hairline width, disabled opacity, the ease of hover and selection changes). Pages and kit
// controls take every colour and font from here or from Paper; none writes one inline. Main
// thread (the GUI's); nothing throws.
#pragma once

#include <QColor>
#include <QConicalGradient>
#include <QFont>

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

// `color` at `opacity` (0 to 1).
[[nodiscard]] QColor withOpacity(QColor color, double opacity);
// The record button's ring: an angular gradient from angle 0 through blue, cyan, signal, cyan,
// blue around `centre`.
[[nodiscard]] QConicalGradient brandRing(QPointF centre);

enum class Weight { regular, medium, semibold, bold, heavy };
// The system font at `size` points (one point is one device-independent pixel here).
[[nodiscard]] QFont font(double size, Weight weight = Weight::regular);
[[nodiscard]] QFont monoFont(double size, Weight weight = Weight::regular);
// The caption of sections and fields: 11 pt semibold with 0.88 pt tracking.
[[nodiscard]] QFont kickerFont();

inline constexpr double hairline = 1.0;
inline constexpr double disabledOpacity = 0.4;
inline constexpr int easeMilliseconds = 120;
inline constexpr int springMilliseconds = 250;

} // namespace ostrel::ZephylTheme
