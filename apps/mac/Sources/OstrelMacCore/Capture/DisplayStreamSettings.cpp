/*
 * Builds the two stream modes from a source size: each fits the size with its own helper, then
 * fills in the rate and flags.
 */
#include "Capture/DisplayStreamSettings.hpp"

#include "Capture/PreviewFit.hpp"
#include "Studio/OutputSizeMath.hpp"

#include <algorithm>

namespace ostrel {

namespace {

constexpr std::int64_t previewFramesPerSecond = 12;

} // namespace

DisplayStreamSettings DisplayStreamSettings::preview(std::int64_t displayWidth, std::int64_t displayHeight,
    std::int64_t maxEdge, bool showsCursor)
{
    const OutputFrame size = PreviewFit::size(displayWidth, displayHeight, maxEdge);
    // Filled by position, so the values must follow the order of the struct's fields: the first
    // false is capturesAudio, the last is repeatsStillFrames.
    return {size.width, size.height, previewFramesPerSecond, showsCursor, false, pixelFormatBGRA, false};
}

DisplayStreamSettings DisplayStreamSettings::capture(std::int64_t sourceWidth, std::int64_t sourceHeight,
    std::int64_t longEdge, std::int64_t framesPerSecond, bool showsCursor)
{
    const OutputFrame size = OutputSizeMath::fit(sourceWidth, sourceHeight, longEdge);
    return {size.width, size.height, std::max<std::int64_t>(framesPerSecond, 1), showsCursor, false, pixelFormatBGRA,
        true};
}

} // namespace ostrel
