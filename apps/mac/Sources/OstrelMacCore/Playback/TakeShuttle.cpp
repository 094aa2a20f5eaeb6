#include "Playback/TakeShuttle.hpp"

#include "Playback/TakeSpeed.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ostrel {

float TakeShuttle::magnitude() const
{
    return std::fabs(value);
}

TakeShuttle TakeShuttle::pressingForward() const
{
    return {value > 0 ? std::min(value * 2, cap) : 1.0f};
}

TakeShuttle TakeShuttle::pressingForward(bool playerPaused) const
{
    return {value > 0 && !playerPaused ? std::min(value * 2, cap) : 1.0f};
}

TakeShuttle TakeShuttle::pressingReverse() const
{
    return {value < 0 ? -std::min(magnitude() * 2, cap) : -1.0f};
}

TakeShuttle::Tick TakeShuttle::steppingReverse(double current) const
{
    if (!(value < 0))
        return {current, *this};
    if (!std::isfinite(current))
        return {0, *this};
    if (current <= 0)
        return {0, stopped()};
    return {std::max(current - magnitude() / 20.0, 0.0), *this};
}

bool TakeShuttle::engaged(float rate, bool reversing)
{
    return rate != 0 || reversing;
}

bool TakeShuttle::releasedByNativePlayback(MediaPlayer::Status status, bool reversing)
{
    return status != MediaPlayer::Status::paused && reversing;
}

bool TakeShuttle::borrowed(double observed, double clock, float magnitudeValue)
{
    return std::isfinite(observed) && std::isfinite(clock) && std::fabs(observed - clock) > magnitudeValue / 20.0 + 0.2;
}

std::string TakeShuttle::title(float rate)
{
    for (const auto choice : TakeSpeed::choices) {
        if (std::fabs(rate - choice) <= 0.001f)
            return TakeSpeed(choice).title();
    }
    const double whole = std::round(static_cast<double>(rate));
    if (std::fabs(static_cast<double>(rate) - whole) <= 0.001)
        return fmt::format("{}×", static_cast<long long>(whole));
    return fmt::format("{:.1f}×", rate);
}

} // namespace ostrel
