/*
 * Turns frame arrival times into a whole rate and builds the status lines that show it.
 * framesPerSecond first drops times outside the window through retain, then divides the remaining
 * intervals by the span they cover. The text builders and the two status tests share the same
 * constants, so a built line is still recognised when its wording changes.
 */
#include "Capture/LiveRate.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

static constexpr std::string_view cameraPrefix = "Camera \u00B7 ";
static constexpr std::string_view previewPrefix = "Display preview \u00B7 ";
static constexpr std::string_view separator = " \u00B7 ";
static constexpr std::string_view suffix = " fps";

std::vector<double> LiveRate::retain(const std::vector<double>& times, double now, double window)
{
    std::vector<double> kept;
    for (const double time : times) {
        const double age = now - time;
        if (age >= 0 && age < window)
            kept.push_back(time);
    }
    return kept;
}

int LiveRate::framesPerSecond(const std::vector<double>& times, double now, double window)
{
    const auto kept = retain(times, now, window);
    if (kept.size() < 2)
        return 0;
    // Searching for both ends keeps the span right even when the times are out of order.
    const auto [oldest, newest] = std::minmax_element(kept.begin(), kept.end());
    const double span = *newest - *oldest;
    // A burst would read as a huge rate: 3 times within 0.01 s would give 200.
    if (!(span >= 0.05))
        return 0;
    // n times enclose n - 1 intervals: 31 times over 1.0 s give 30.
    const double rate = double(kept.size() - 1) / span;
    if (!std::isfinite(rate))
        return 0;
    return int(std::lround(rate));
}

std::string LiveRate::camera(std::string_view name, int framesPerSecond)
{
    return std::string(cameraPrefix).append(name).append(separator).append(std::to_string(framesPerSecond)).append(suffix);
}

std::string LiveRate::preview(int width, int height, int framesPerSecond)
{
    return std::string(previewPrefix)
        .append(std::to_string(width))
        .append("\u00D7")
        .append(std::to_string(height))
        .append(separator)
        .append(std::to_string(framesPerSecond))
        .append(suffix);
}

bool LiveRate::isCameraStatus(std::string_view text)
{
    return text.starts_with(cameraPrefix) && text.ends_with(suffix);
}

bool LiveRate::isPreviewStatus(std::string_view text)
{
    return text.starts_with(previewPrefix) && text.ends_with(suffix);
}

} // namespace ostrel
