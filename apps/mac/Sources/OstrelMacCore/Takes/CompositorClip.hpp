// One layered clip of a multi-take sequence, as the editor document of the owning take keeps it.
// parse() throws EditorError("damaged") for a missing id, kind, start or duration; a bad layer
// reads 0 and a bad gain 1.0, and a duration of 0 reads as 1.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace ostrel {

struct CompositorClip {
    std::string id;
    std::string kind;
    std::int64_t layer = 0;
    std::uint64_t startMs = 0;
    std::uint64_t durationMs = 1;
    std::string source;
    double gain = 1.0;

    [[nodiscard]] nlohmann::json json() const;
    [[nodiscard]] static CompositorClip parse(const nlohmann::json& value);

    bool operator==(const CompositorClip&) const = default;
};

} // namespace ostrel
