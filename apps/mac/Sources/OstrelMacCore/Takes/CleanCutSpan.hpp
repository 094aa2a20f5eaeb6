// A clean-cut proposal of a take (a silence, a filler word or a retake) and its state; while it is
// applied, its ranges are the clip pieces it accounts for (the span itself when there are none).
// parse() throws EditorError("damaged") for a refused value, an unknown kind or state, or a span
// that does not start before it ends.
#pragma once

#include "Takes/TimelineClip.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

struct CleanCutSpan {
    enum class Kind { silence, filler, retake };
    enum class State { proposed, applied, restored };

    std::string id;
    Kind kind = Kind::silence;
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0;
    std::string label;
    State state = State::proposed;
    std::vector<TimelineClip> ranges;

    [[nodiscard]] std::uint64_t durationMs() const { return endMs > startMs ? endMs - startMs : 0; }

    [[nodiscard]] nlohmann::json json() const;
    [[nodiscard]] static CleanCutSpan parse(const nlohmann::json& value);

    bool operator==(const CleanCutSpan&) const = default;
};

namespace CleanCut {

// The merged time the clips cover, as [start, end] pairs in time order; touching clips merge and
// empty or reversed clips cover nothing.
[[nodiscard]] std::vector<std::pair<std::uint64_t, std::uint64_t>> coverage(const std::vector<TimelineClip>& clips);

} // namespace CleanCut
} // namespace ostrel
