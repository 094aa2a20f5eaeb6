// One take of a multi-take sequence, as the sequence lays it on the program timeline. A plain value.
#pragma once

#include "Support/Saturating.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ostrel {

struct SequenceTake {
    std::filesystem::path url;
    std::uint64_t startMs = 0;    // program time at which the take begins
    std::uint64_t durationMs = 0; // placed length
    std::int64_t layer = 0;       // 0 is the base line; higher is drawn over lower
    bool missing = false;         // the movie is not on disk
    std::optional<std::uint64_t> sourceMs; // the movie's own length, when the sequence knows it

    [[nodiscard]] std::uint64_t endMs() const { return saturatingAdd(startMs, durationMs); }

    bool operator==(const SequenceTake&) const = default;
};

} // namespace ostrel
