// One cue of a take's transcript: a span of the take's time and the words spoken in it.
// parse() throws EditorError("damaged") unless all three keys hold their types. A plain value.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace ostrel {

struct TranscriptCue {
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0;
    std::string text;

    [[nodiscard]] nlohmann::json json() const;
    [[nodiscard]] static TranscriptCue parse(const nlohmann::json& value);

    bool operator==(const TranscriptCue&) const = default;
};

} // namespace ostrel
