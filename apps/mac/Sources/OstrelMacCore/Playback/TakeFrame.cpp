#include "Playback/TakeFrame.hpp"

#include "Platform/Media/MovieProbe.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

double TakeFrame::interval(double nominalFrameRate)
{
    return std::isfinite(nominalFrameRate) && nominalFrameRate >= 1 ? 1 / nominalFrameRate : fallback;
}

double TakeFrame::interval(const std::optional<TrackTiming>& timing)
{
    if (!timing)
        return fallback;
    if (const auto rate = timing->nominalFrameRate) {
        if (std::isfinite(*rate) && *rate >= 1)
            return 1 / *rate;
        if (std::isinf(*rate) && *rate > 0)
            return fallback;
    }
    if (const auto duration = timing->minFrameDuration; duration && std::isfinite(*duration) && *duration > 0 && *duration <= 1)
        return *duration;
    return fallback;
}

double TakeFrame::interval(const std::filesystem::path& movie)
{
    const auto track = MovieProbe::firstVideoTrack(movie);
    if (!track)
        return fallback;
    // The probe reports an unknown rate as 0.
    return interval(TrackTiming{track->frameRate > 0 ? std::optional(track->frameRate) : std::nullopt, std::nullopt});
}

double TakeFrame::step(double current, double duration, double interval, bool forward)
{
    const double by = std::isfinite(interval) && interval > 0 ? interval : fallback;
    const double start = std::isfinite(current) ? current : 0;
    double target = std::max(forward ? start + by : start - by, 0.0);
    if (std::isfinite(duration))
        target = std::min(target, std::max(duration, 0.0));
    return target;
}

} // namespace ostrel
