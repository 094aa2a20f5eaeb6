// The stretches of program time that editor playback jumps over: what the user removed from each
// take (everything outside its kept clips) and the gaps where nothing is left to show or hear. A
// sorted list of half-open ranges that neither overlap nor touch, built once per reload of the edit
// and asked many times a second where to jump. Pure value; any thread.
#pragma once

#include "Takes/EditSequence.hpp"
#include "Takes/TimelineClip.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

struct PlaybackSkips {
    struct Range {
        std::uint64_t lowerMs = 0;
        std::uint64_t upperMs = 0; // excluded
        bool operator==(const Range&) const = default;
    };

    std::vector<Range> ranges;

    PlaybackSkips() = default;
    // `clips` holds each take's kept clips by its place in the sequence, or none when a take's clips
    // are not known (then it counts whole); a present empty list removes the whole take. Missing
    // takes, picture clips and silent or sourceless sound clips cover nothing.
    PlaybackSkips(const EditSequence& sequence, const std::vector<std::optional<std::vector<TimelineClip>>>& clips);

    // The first range that ends after `ms`: the one holding it, or the next one.
    [[nodiscard]] std::optional<Range> next(std::uint64_t ms) const;
    // The end of the range holding `ms`; none in kept time.
    [[nodiscard]] std::optional<std::uint64_t> skipTarget(std::uint64_t ms) const;

    bool operator==(const PlaybackSkips&) const = default;
};

} // namespace ostrel
