/*
 * Builds a layered clip, answers timing questions about it and converts it to and from JSON. The
 * constructor and parse() both raise a duration of 0 to 1. Reading is strict about identity and
 * timing but lenient about the rest, so a bad layer or gain does not cost the clip.
 */
#include "Takes/CompositorClip.hpp"

#include "Support/Saturating.hpp"
#include "Takes/SideFileDetail.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ostrel {

// The parameters hide the members of the same name: code added to the body would see the
// moved-from strings and the duration before it was raised to 1.
CompositorClip::CompositorClip(std::string id, std::string kind, std::int64_t layer, std::uint64_t startMs,
    std::uint64_t durationMs, std::string source, double gain)
    : id(std::move(id)), kind(std::move(kind)), layer(layer), startMs(startMs), durationMs(std::max<std::uint64_t>(durationMs, 1)),
      source(std::move(source)), gain(gain)
{
}

std::uint64_t CompositorClip::endMs() const
{
    return saturatingAdd(startMs, durationMs);
}

bool CompositorClip::contains(std::uint64_t timeMs) const
{
    return startMs <= timeMs && timeMs < endMs();
}

nlohmann::json CompositorClip::json() const
{
    return {{"id", id}, {"kind", kind}, {"layer", layer}, {"start_ms", startMs}, {"duration_ms", durationMs},
        {"source", source}, {"gain", gain}};
}

// Any number with an exact whole value that fits; 0 for everything else.
static std::int64_t wholeLayer(const nlohmann::json* value)
{
    if (!value || !value->is_number())
        return 0;
    // Integers are tried first, since a trip through a double would lose low digits beyond 2^53.
    if (const auto integer = signedInteger(value))
        return *integer;
    if (!value->is_number_float())
        return 0;
    const double number = value->get<double>();
    // 3.0 gives layer 3, while 2.5 and an infinity give 0. The bound lies just under 2^63, because
    // casting a double that does not fit the signed type is undefined.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) >= 9.2e18)
        return 0;
    return static_cast<std::int64_t>(number);
}

CompositorClip CompositorClip::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    CompositorClip clip;
    clip.id = detail::requiredString(member(value, "id"));
    clip.kind = detail::requiredString(member(value, "kind"));
    clip.layer = wholeLayer(member(value, "layer"));
    clip.startMs = detail::requiredInteger(member(value, "start_ms"));
    clip.durationMs = std::max<std::uint64_t>(detail::requiredInteger(member(value, "duration_ms")), 1);
    clip.source = defaultString(member(value, "source"));
    const auto* gain = member(value, "gain");
    // A numeric gain is kept as it stands, even 0 or negative; heard() is what leaves such a clip
    // out of the sound.
    clip.gain = gain && gain->is_number() ? gain->get<double>() : 1.0;
    return clip;
}

} // namespace ostrel
