/*
 * Turns the seconds MovieProbe reports into whole milliseconds and hands on its shown picture
 * size.
 */
#include "Takes/MovieDuration.hpp"

#include <cmath>

namespace ostrel {

std::uint64_t MovieDuration::fromSeconds(std::optional<double> seconds)
{
    if (!seconds)
        return 0;
    const double ms = *seconds * 1000.0;
    // 2^64 itself is refused because casting a double that large to uint64_t is undefined; 0.0004
    // s passes as 0.4 ms and rounds to 0.
    if (!std::isfinite(ms) || ms <= 0 || ms >= 18446744073709551616.0)
        return 0;
    const double rounded = std::round(ms);
    return rounded >= 18446744073709551616.0 ? 0 : static_cast<std::uint64_t>(rounded);
}

std::uint64_t MovieDuration::milliseconds(const std::filesystem::path& movie)
{
    return fromSeconds(MovieProbe::durationSeconds(movie));
}

MovieProbe::ShownSize MovieSize::shown(const std::filesystem::path& movie)
{
    return MovieProbe::shownSize(movie);
}

} // namespace ostrel
