/*
 * Converts shell sections to row indexes and row indexes back to sections, both through the one
 * `rows` array, so reordering it moves both directions together.
 */
#include "Studio/NavRail.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

double position(ShellSection section)
{
    // These two pages have no entry in `rows`, so they are mapped before the search.
    if (section == ShellSection::quick || section == ShellSection::project)
        section = ShellSection::studio;
    const auto found = std::find(NavRail::rows.begin(), NavRail::rows.end(), section);
    return found == NavRail::rows.end() ? 0.0 : static_cast<double>(found - NavRail::rows.begin());
}

} // namespace

NavRailReading NavRail::reading(ShellSection section, const CapturePhase& capture, bool compositorRecording,
    bool publishing)
{
    double owner = -1;
    if (activeKind(capture))
        owner = position(ShellSection::studio);
    else if (compositorRecording)
        owner = position(ShellSection::studio);
    return NavRailReading{position(section), owner, publishing};
}

std::optional<ShellSection> NavRail::section(double at)
{
    if (!std::isfinite(at))
        return std::nullopt;
    // Rounding comes before the range check: 5.4 gives row 5, while 5.5 becomes 6 and gives none.
    const double index = std::round(at);
    if (index < 0 || index >= static_cast<double>(rows.size()))
        return std::nullopt;
    return rows[static_cast<std::size_t>(index)];
}

} // namespace ostrel
