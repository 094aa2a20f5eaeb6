// One picture of a movie, exactly as it is shown at a time: decoded from the key frame before it
// up to the frame that holds the time (never the nearest key frame), turned by the track's display
// rotation, and scaled down to fit a box with its aspect kept (never enlarged). For posters,
// thumbnails and stills. Backed by libavformat, libavcodec and libswscale; each call opens the file
// on its own. Any thread; never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace ostrel::VideoFrameReader {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Frame {
    int width = 0;
    int height = 0;
    std::size_t bytesPerRow = 0;     // width × 4
    std::vector<std::uint8_t> bgra;  // rows top to bottom
    double seconds = 0;              // presentation time of the frame shown
};

// The frame shown at `seconds` of the first video track: the last frame that starts at or before
// it, the first frame for an earlier time, the last frame for a time past the end. `fit` bounds the
// shown (rotated) picture. None when the file has no decodable video track.
[[nodiscard]] std::optional<Frame> frame(const std::filesystem::path& movie, double seconds,
    std::optional<Size> fit = std::nullopt);

// The size `shown` takes inside `box`: scaled down with its aspect kept, each side at least 1.
[[nodiscard]] Size fitted(Size shown, Size box);

} // namespace ostrel::VideoFrameReader
