// The stage picture of a multi-take edit in program time: the one-take pictures of its takes
// shifted to where each take sits and scaled to its placed length, lanes of one kind merged across
// takes, a mark per take, and a lane "Placed" of the clips laid over the takes (images, sound,
// texts). Inside a joined picture every span and pin id is the take's index, "/" and the take's own
// id, so ids of different takes never collide. Pure; the editor page calls it on the main thread.
#pragma once

#include "Support/TimeZone.hpp"
#include "Takes/EditSequence.hpp"
#include "Takes/EditorStage.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel::EditorStage {

// One take at 0 shown as itself (its own length, the program as long: `programMs`, else the
// sequence's durationMs()): its markers keep their ids.
[[nodiscard]] bool keepsOwnMarkerIDs(const EditSequence& sequence, std::optional<std::uint64_t> programMs = std::nullopt);
// The joined picture of `pictures` (one per take, in take order), or that one picture when the
// sequence keeps its own ids; the first picture (or the empty one) when the counts differ. Take
// marks are titled by the take's label in `timeZone`, else its file name without extension.
// Joined spans are fractions of `programMs`, the edit's length as the editor shows it (the
// sequence's durationMs() without one).
[[nodiscard]] Picture sequencePicture(const EditSequence& sequence, const std::vector<Picture>& pictures,
    const TimeZone& timeZone = TimeZone::current(), std::optional<std::uint64_t> programMs = std::nullopt);
// The picture with the lane "Placed" (kind "overlay") appended when the board has clips that are
// not take pictures, their spans fractions of `programMs` as above.
[[nodiscard]] Picture withPlacedClips(const Picture& picture, const EditSequence& sequence,
    std::optional<std::uint64_t> programMs = std::nullopt);

} // namespace ostrel::EditorStage
