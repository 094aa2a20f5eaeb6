// A take's transcript, or why it has none: the speech helper writes "ready" with cues, or
// "unavailable" with a reason. parse() throws EditorError("damaged") for a refused value. A plain value.
#pragma once

#include "Takes/TranscriptCue.hpp"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace ostrel {

struct TranscriptStatus {
    std::string state;
    std::string reason;
    std::vector<TranscriptCue> cues;

    // The status of a take nobody has transcribed.
    [[nodiscard]] static TranscriptStatus unavailable();

    [[nodiscard]] nlohmann::json json() const;
    // Absent (nullptr) gives unavailable(); null, or an object lacking "state", "reason" or
    // "cues", is damaged.
    [[nodiscard]] static TranscriptStatus parse(const nlohmann::json* value);

    bool operator==(const TranscriptStatus&) const = default;
};

} // namespace ostrel
