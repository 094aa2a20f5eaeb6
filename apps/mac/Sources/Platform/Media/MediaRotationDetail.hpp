// The display rotation of a picture track and the turning of a BGRA picture to match it, shared by
// the FFmpeg backends that read pictures (MovieProbe, VideoFrameReader, VideoTrackReader).
// Included only by the backends' .cpp files.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ostrel::detail {

// Clockwise quarter turns (0 to 3) that show the track's pictures upright, as ffmpeg shows them.
inline int clockwiseQuarterTurns(const AVStream* stream)
{
    const auto* matrix = reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix)
        return 0;
    // The matrix turns counter-clockwise by this many degrees.
    const double degrees = -av_display_rotation_get(matrix);
    if (!std::isfinite(degrees))
        return 0;
    const long turns = std::lround(degrees / 90.0);
    return static_cast<int>(((turns % 4) + 4) % 4);
}

// A tightly packed BGRA picture of `width` × `height` turned by `turns` clockwise quarter turns.
inline std::vector<std::uint8_t> turnedBGRA(const std::vector<std::uint8_t>& pixels, int width, int height, int turns)
{
    if (turns == 0)
        return pixels;
    std::vector<std::uint8_t> out(pixels.size());
    const int outWidth = turns % 2 == 1 ? height : width;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int tx = width - 1 - x; // half a turn
            int ty = height - 1 - y;
            if (turns == 1) {
                tx = height - 1 - y;
                ty = x;
            } else if (turns == 3) {
                tx = y;
                ty = width - 1 - x;
            }
            std::memcpy(&out[(static_cast<std::size_t>(ty) * outWidth + tx) * 4],
                &pixels[(static_cast<std::size_t>(y) * width + x) * 4], 4);
        }
    }
    return out;
}

} // namespace ostrel::detail
