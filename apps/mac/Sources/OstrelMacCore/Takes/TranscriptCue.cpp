/*
 * Turns one cue into a JSON object and back; json() writes the same three keys that parse()
 * demands, so both must change together.
 */
#include "Takes/TranscriptCue.hpp"

#include "Takes/SideFileDetail.hpp"

namespace ostrel {

nlohmann::json TranscriptCue::json() const
{
    return {{"start_ms", startMs}, {"end_ms", endMs}, {"text", text}};
}

TranscriptCue TranscriptCue::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    return {detail::requiredInteger(member(value, "start_ms")), detail::requiredInteger(member(value, "end_ms")),
        detail::requiredString(member(value, "text"))};
}

} // namespace ostrel
