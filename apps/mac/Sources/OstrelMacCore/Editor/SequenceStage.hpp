// The stage picture of a multi-take edit in program time: the one-take pictures of its takes
// shifted to where each take sits and scaled to its placed length, lanes of one kind merged across
// takes, a mark per take, and a lane "Placed" of the clips laid over the takes (images, sound,
// texts). Inside a joined picture every span and pin id is the take's index, "/" and the take's own
// id, so ids of different takes never collide. Pure; the editor page calls it on the main thread.
#pragma once

#include "Support/TimeZone.hpp"
#include "Takes/EditSequence.hpp"
#include "Takes/EditorStage.hpp"

#include <vector>

namespace ostrel::EditorStage {

// One take at 0 shown as itself (its own length, the program as long): its markers keep their ids.
[[nodiscard]] bool keepsOwnMarkerIDs(const EditSequence& sequence);
// The joined picture of `pictures` (one per take, in take order), or that one picture when the
// sequence keeps its own ids; the first picture (or the empty one) when the counts differ. Take
// marks are titled by the take's label in `timeZone`, else its file name without extension.
[[nodiscard]] Picture sequencePicture(const EditSequence& sequence, const std::vector<Picture>& pictures,
    const TimeZone& timeZone = TimeZone::current());
// The picture with the lane "Placed" (kind "overlay") appended when the board has clips that are
// not take pictures.
[[nodiscard]] Picture withPlacedClips(const Picture& picture, const EditSequence& sequence);

} // namespace ostrel::EditorStage
