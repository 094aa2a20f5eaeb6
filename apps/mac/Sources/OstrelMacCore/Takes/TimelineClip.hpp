// One piece of a take that plays, from startMs to endMs of the take's movie. No order between
// the two is required: an empty or reversed clip stays in its list and covers nothing.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace ostrel {

struct TimelineClip {
    std::string id;
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0;

    // The whole take as its one clip, "clip-1".
    [[nodiscard]] static TimelineClip full(std::uint64_t durationMs) { return {"clip-1", 0, durationMs}; }
    [[nodiscard]] bool isEmpty() const { return startMs >= endMs; }

    [[nodiscard]] nlohmann::json json() const;
    // Throws EditorError("damaged") unless "id", "start_ms" and "end_ms" hold their types.
    [[nodiscard]] static TimelineClip parse(const nlohmann::json& value);

    bool operator==(const TimelineClip&) const = default;
};

} // namespace ostrel
