/*
 * Converts between a zoom's scale and its stored magnitude, clamping on both sides so neither
 * division meets a zero.
 */
#include "Editor/PunchScale.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ostrel {

double PunchScale::magnitude(double scale)
{
    // 1.5 gives 2 − 1.333 = 0.667; 1.0 gives 0, which is raised to 0.05.
    const double held = std::isfinite(scale) ? std::clamp(scale, lowest, highest) : lowest;
    return std::clamp(2.0 - 2.0 / held, leastMagnitude, 1.0);
}

double PunchScale::scale(double magnitude)
{
    if (std::isnan(magnitude))
        return lowest;
    return 2.0 / (2.0 - std::clamp(magnitude, 0.0, 1.0));
}

std::string PunchScale::magnitudeText(double scaleValue)
{
    return fmt::format("{:.4g}", magnitude(scaleValue));
}

std::string PunchScale::scaleText(double scaleValue)
{
    return fmt::format("{:.1f}×", scaleValue);
}

} // namespace ostrel
