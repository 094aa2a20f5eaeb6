// The layered clip board of a multi-take edit: the ordered clips, the default board of a sequence
// without stored clips, the tests that tell a plain line of takes from a true layered composition,
// placing a clip, what is stacked and heard at a time, and the program cut into spans of stacked
// pictures. The list order is the order of storage and breaks ties between clips on one layer.
// Pure values; any thread.
#pragma once

#include "Takes/CompositorClip.hpp"
#include "Takes/SequenceTake.hpp"

#include <cstdint>
#include <vector>

namespace ostrel {

// A half-open stretch of program time in which exactly these visible clips show, lowest layer first.
struct CompositorSpan {
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0;
    std::vector<CompositorClip> clips;

    bool operator==(const CompositorSpan&) const = default;
};

struct TimelineCompositor {
    std::vector<CompositorClip> clips;

    // One "video" clip per take, "take-0", "take-1", …, missing takes included.
    [[nodiscard]] static TimelineCompositor from(const std::vector<SequenceTake>& takes);

    // The greatest clip end of any kind; 0 for an empty board.
    [[nodiscard]] std::uint64_t durationMs() const;
    // Only video clips at gain 1 (± 0.0001) laid gaplessly on layer 0 from 0: the sequence can play
    // as a plain concatenation. An empty board is.
    [[nodiscard]] bool isEndToEnd() const;
    // The video clips alone form that line; other kinds and gains do not count.
    [[nodiscard]] bool isContiguousLine() const;
    // Whether any two clips share time; clips that only touch do not.
    [[nodiscard]] bool overlaps() const;
    [[nodiscard]] static bool overlaps(const CompositorClip& lhs, const CompositorClip& rhs);

    // The board with every clip of the same id taken out and `clip` appended last.
    [[nodiscard]] TimelineCompositor place(const CompositorClip& clip) const;

    // The visible clips at `timeMs`, by layer, then by the first list position of their id.
    [[nodiscard]] std::vector<CompositorClip> stacked(std::uint64_t timeMs) const;
    // Between every two neighbouring clip boundaries (audio clips' included), the stacked pictures;
    // a stretch that shows nothing gives no span.
    [[nodiscard]] std::vector<CompositorSpan> stackSpans() const;

    bool operator==(const TimelineCompositor&) const = default;
};

} // namespace ostrel
