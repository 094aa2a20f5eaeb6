// One caption line: a few transcript cues shown together, from startMs until endMs (exclusive);
// `first` and `last` are the positions of its first and last cue in the list it was made from.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel {

struct CaptionLine {
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0;
    std::string text;
    int first = 0;
    int last = 0;

    bool operator==(const CaptionLine&) const = default;
};

} // namespace ostrel
