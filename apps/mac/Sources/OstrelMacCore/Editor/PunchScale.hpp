// How far a click zoom punches in, as the inspectors' "Scale" slider shows it (1.0× to 2.0×) and as
// the zoom edit stores it (a magnitude of 0.05 to 1, where 1 is the full punch to half the
// picture's width). The two meet at m = 2 − 2 ÷ scale: 2.0× is the full punch and 1.5× crops the
// picture to two thirds. Pure; any thread.
#pragma once

#include <string>

namespace ostrel::PunchScale {

inline constexpr double lowest = 1.0;
inline constexpr double highest = 2.0;
inline constexpr double step = 0.1;
inline constexpr double leastMagnitude = 0.05;

// The magnitude to store for a slider position: the scale held to 1…2 (1 when not finite), then
// m = 2 − 2 ÷ scale held to 0.05…1, so 1.0× stores the least zoom the edit keeps.
[[nodiscard]] double magnitude(double scale);
// The scale a stored magnitude shows: 2 ÷ (2 − m), m held to 0…1 (1.0× for one that is not a number).
[[nodiscard]] double scale(double magnitude);
// The magnitude as the zoom draft's text: up to four significant digits, no trailing zeros ("0.6667").
[[nodiscard]] std::string magnitudeText(double scale);
// The slider's shown text, "%.1f×" without the locale ("1.5×").
[[nodiscard]] std::string scaleText(double scale);

} // namespace ostrel::PunchScale
