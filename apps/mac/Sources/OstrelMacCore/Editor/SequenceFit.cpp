/*
 * Splits a take's slot into empty, filled and empty stretches of time, and builds the transform
 * that fits a turned picture into the render size. Both picture functions measure the turned
 * picture through one corner mapping, so the reported size and the fit rest on the same bounds.
 * Results depend on the arguments alone.
 */
#include "Editor/SequenceFit.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace ostrel {

SequenceTrack::Layout SequenceTrack::layout(const MediaTimeRange& trackRange, const MediaTime& takeLength)
{
    const auto zero = MediaTime::zero();
    // A track from 0.5 s to 7 s in an 8 s slot gives a lead of 0.5 s, 6.5 s of media and a tail of
    // 1 s.
    const auto lead = std::max(trackRange.start, zero);
    const auto mediaEnd = std::min(trackRange.end(), takeLength);
    if (trackRange.isValid() && takeLength.isNumeric() && takeLength > zero && mediaEnd > lead)
        return {lead, {lead, mediaEnd - lead}, takeLength - mediaEnd};
    return {takeLength.isNumeric() ? std::max(takeLength, zero) : zero, {zero, zero}, zero};
}

namespace {

struct Bounds {
    double minX = 0;
    double minY = 0;
    double width = 0;
    double height = 0;
};

Bounds mapped(const MediaSize& natural, const MediaTransform& transform)
{
    const std::array<std::pair<double, double>, 4> corners = {transform.applied(0, 0), transform.applied(natural.width, 0),
        transform.applied(0, natural.height), transform.applied(natural.width, natural.height)};
    double minX = corners[0].first;
    double maxX = minX;
    double minY = corners[0].second;
    double maxY = minY;
    for (const auto& [x, y] : corners) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace

MediaTransform SequenceFit::transform(const MediaSize& natural, const MediaTransform& preferred, const MediaSize& renderSize)
{
    // The negated comparison also catches NaN, which a plain test for zero or less would let
    // through.
    if (!(natural.width > 0) || !(natural.height > 0))
        return preferred;
    const auto bounds = mapped(natural, preferred);
    if (!(bounds.width > 0) || !(bounds.height > 0))
        return preferred;
    // A 1080 × 1920 turned picture in 1920 × 1080 takes 0.5625, the smaller ratio, and is 607.5
    // wide with 656.25 free on each side.
    const double scale = std::min(renderSize.height / bounds.height, renderSize.width / bounds.width);
    return preferred.then(MediaTransform::translation(-bounds.minX, -bounds.minY))
        .then(MediaTransform::scale(scale, scale))
        .then(MediaTransform::translation((renderSize.width - scale * bounds.width) / 2,
            (renderSize.height - scale * bounds.height) / 2));
}

MediaSize SequenceFit::shownSize(const MediaSize& natural, const MediaTransform& preferred)
{
    const auto bounds = mapped(natural, preferred);
    return {std::fabs(bounds.width), std::fabs(bounds.height)};
}

} // namespace ostrel
