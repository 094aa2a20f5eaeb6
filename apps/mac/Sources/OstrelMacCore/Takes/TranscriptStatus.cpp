/*
 * Converts a transcript status to and from JSON, handing each element of the cue array to
 * TranscriptCue, so a single bad cue rejects the whole status.
 */
#include "Takes/TranscriptStatus.hpp"

#include "Takes/SideFileDetail.hpp"

namespace ostrel {

TranscriptStatus TranscriptStatus::unavailable()
{
    return {"unavailable", "no local transcriber is installed", {}};
}

nlohmann::json TranscriptStatus::json() const
{
    auto cueList = nlohmann::json::array();
    for (const auto& cue : cues)
        cueList.push_back(cue.json());
    return {{"state", state}, {"reason", reason}, {"cues", std::move(cueList)}};
}

TranscriptStatus TranscriptStatus::parse(const nlohmann::json* value)
{
    if (!value)
        return unavailable();
    detail::requireObject(*value);
    TranscriptStatus status;
    status.state = detail::requiredString(member(*value, "state"));
    status.reason = detail::requiredString(member(*value, "reason"));
    // An empty array passes, and json() writes one for a status without cues; a missing key or a
    // value of another type is damaged.
    const auto* cues = member(*value, "cues");
    if (!cues || !cues->is_array())
        throw EditorError::damaged();
    for (const auto& cue : *cues)
        status.cues.push_back(TranscriptCue::parse(cue));
    return status;
}

} // namespace ostrel
