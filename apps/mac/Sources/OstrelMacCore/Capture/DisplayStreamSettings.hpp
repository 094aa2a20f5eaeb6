// One mode of the screen stream: the size and rate it delivers, whether the pointer is drawn
// and the system sound captured. The idle preview is small and slow, and sends a picture only
// when the screen changed; capture delivery follows the output size and the record pace, a
// picture for every frame of it. Pure values; any thread.
#pragma once

#include "Platform/Media/PixelBuffer.hpp"

#include <cstdint>

namespace ostrel {

struct DisplayStreamSettings {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t framesPerSecond = 0;
    bool showsCursor = true;
    bool capturesAudio = false;
    PixelFormat pixelFormat = pixelFormatBGRA;
    // Whether a still screen is sent again at every frame (the recording, the live stream and the
    // virtual camera take one picture a frame); the preview draws only what changed.
    bool repeatsStillFrames = false;

    // PreviewFit::size of the display at the edge, at most 12 frames a second, no audio, no repeats.
    [[nodiscard]] static DisplayStreamSettings preview(std::int64_t displayWidth, std::int64_t displayHeight,
        std::int64_t maxEdge, bool showsCursor);
    // OutputSizeMath::fit of the source at the long edge; a rate below 1 counts as 1; no audio;
    // still frames repeated.
    [[nodiscard]] static DisplayStreamSettings capture(std::int64_t sourceWidth, std::int64_t sourceHeight,
        std::int64_t longEdge, std::int64_t framesPerSecond, bool showsCursor);

    bool operator==(const DisplayStreamSettings&) const = default;
};

} // namespace ostrel
