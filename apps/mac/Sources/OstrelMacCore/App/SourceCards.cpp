/*
 * Turns source state into the words on the cards and for a screen reader, with no state kept
 * between calls; the drawn flag from cameraDrawn is what cameraName expects.
 */
#include "App/SourceCards.hpp"

#include "Support/Text.hpp"

#include <fmt/format.h>

#include <cmath>

namespace ostrel {

std::string SourceCards::micKind(bool noiseReduction)
{
    return noiseReduction ? "Mic \u00B7 NR" : "Mic";
}

bool SourceCards::cameraDrawn(bool enabled, std::int64_t pictureWidth)
{
    return enabled && pictureWidth > 0;
}

std::string SourceCards::cameraName(bool drawn, std::string_view name)
{
    return drawn ? std::string(name) : std::string("Off");
}

std::string SourceCards::micName(const std::optional<std::string>& name, const std::optional<std::string>& loss)
{
    // A present name wins even when a loss sentence is also given; an empty but present name is
    // returned as is.
    if (name)
        return *name;
    return loss ? *loss : std::string("None");
}

std::string SourceCards::accessibleLabel(std::string_view kind, std::string_view name)
{
    return fmt::format("{}, {}", kind, name);
}

std::string SourceCards::accessibleValue(std::optional<double> level)
{
    // NaN and infinity are turned away here because neither can be cast to an integer; 42.9
    // becomes "42 percent".
    if (!level || !std::isfinite(*level))
        return {};
    return fmt::format("{} percent", static_cast<long long>(std::trunc(*level)));
}

std::string SourceCards::accessibleHint(std::string_view kind)
{
    return "Choose the " + lowercased(kind);
}

} // namespace ostrel
