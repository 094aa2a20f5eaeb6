// What the compositor of a layered edit draws over one stretch of program time: the stack of
// pieces, bottom layer first, each with the composition track that supplies its pictures, its
// placement in the render size, and the clicks and motion of its take read from the take's side
// files when the instruction was built, so that drawing a frame reads no file of a take. An
// instruction never changes once made; the compositor shares it across threads as a
// shared_ptr<const>. Any thread.
#pragma once

#include "Platform/Media/MediaComposition.hpp"
#include "Takes/ClickEvent.hpp"
#include "Takes/MotionSpec.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct OverlayPiece {
    // The index of the composition track whose pictures this piece shows; only for a "video"
    // clip whose media reached the composition.
    std::optional<std::int32_t> trackID;
    std::string kind;   // the clip's kind, unchanged
    std::string source; // a file path for "video" and "image", the words of "text", "card" and "overlay"
    std::int64_t layer = 0;
    std::uint64_t startMs = 0; // the clip's program start: program time minus it is take time
    std::vector<ClickEvent> clicks;     // "video" only
    std::vector<MotionInstance> motion; // "video" only
    MediaTransform transform;           // the upright source picture into the render size

    bool operator==(const OverlayPiece&) const = default;
};

class OverlayInstruction {
public:
    OverlayInstruction(MediaTimeRange timeRange, std::vector<OverlayPiece> stack);

    [[nodiscard]] const MediaTimeRange& timeRange() const { return m_timeRange; }
    [[nodiscard]] const std::vector<OverlayPiece>& stack() const { return m_stack; }

private:
    MediaTimeRange m_timeRange;
    std::vector<OverlayPiece> m_stack;
};

using OverlayInstructions = std::vector<std::shared_ptr<const OverlayInstruction>>;

namespace OverlayTimeline {

// The instruction whose half-open range holds `seconds` (the last one at or past the end, so the
// final frame still draws); null for an empty list or a time that is not a number.
[[nodiscard]] std::shared_ptr<const OverlayInstruction> at(const OverlayInstructions& instructions, double seconds);

} // namespace OverlayTimeline
} // namespace ostrel
