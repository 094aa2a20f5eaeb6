// What the studio reads from a movie file without decoding it: its length and the size its first
// picture track is shown at (rotation applied). Backed by FFmpeg's demuxers. Never throws: a file
// that cannot be opened has no length and no picture. Any thread.
#pragma once

#include <filesystem>
#include <optional>

namespace ostrel::MovieProbe {

struct ShownSize {
    double width = 0;
    double height = 0;
    bool operator==(const ShownSize&) const = default;
};

// The container's length in seconds, else the longest stream's; none when neither is known.
[[nodiscard]] std::optional<double> durationSeconds(const std::filesystem::path& movie);

// The first video track's size after its display rotation; 0 by 0 without a video track.
[[nodiscard]] ShownSize shownSize(const std::filesystem::path& movie);

} // namespace ostrel::MovieProbe
