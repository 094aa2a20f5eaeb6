/*
 * Writes a clip as a three-key JSON object and reads it back; neither direction compares the two
 * times, so reversed clips pass through.
 */
#include "Takes/TimelineClip.hpp"

#include "Takes/SideFileDetail.hpp"

namespace ostrel {

nlohmann::json TimelineClip::json() const
{
    return {{"id", id}, {"start_ms", startMs}, {"end_ms", endMs}};
}

TimelineClip TimelineClip::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    return {detail::requiredString(member(value, "id")), detail::requiredInteger(member(value, "start_ms")),
        detail::requiredInteger(member(value, "end_ms"))};
}

} // namespace ostrel
