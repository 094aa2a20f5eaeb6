// The numbers a sequence needs when it plays as a composition: how a take's media track fills the
// take's slot (empty time before it, the range to insert, empty time after it), and the transform
// that shows a take's picture, turned as it was recorded, fitted whole and centred in the render
// size. Pure; any thread.
#pragma once

#include "Platform/Media/MediaComposition.hpp"

namespace ostrel {

namespace SequenceTrack {

struct Layout {
    MediaTime lead = MediaTime::zero();
    MediaTimeRange media;
    MediaTime tail = MediaTime::zero();
    bool operator==(const Layout&) const = default;
};

// `lead` of silence, then `media` of the track, then `tail`, so that the slot lasts `takeLength`.
// An invalid range, a slot of no length or a track that ends before it starts gives the whole slot
// as lead and an empty range at zero.
[[nodiscard]] Layout layout(const MediaTimeRange& trackRange, const MediaTime& takeLength);

} // namespace SequenceTrack

namespace SequenceFit {

// The preferred transform, then the turned picture moved back to the origin, scaled by the smaller
// of the two ratios and centred. A natural size or turned size of no area keeps the preferred one.
[[nodiscard]] MediaTransform transform(const MediaSize& natural, const MediaTransform& preferred, const MediaSize& renderSize);
// The picture's size after the transform, as positive width and height.
[[nodiscard]] MediaSize shownSize(const MediaSize& natural, const MediaTransform& preferred);

} // namespace SequenceFit
} // namespace ostrel
