// What the studio reads from a movie file without decoding it: its length, the size its first
// picture track is shown at (rotation applied), and the facts of its first picture and sound
// tracks (codec, size, frame rate, bit rate, rotation; channels and sample rate). Backed by
// FFmpeg's demuxers. Never throws: a file that cannot be opened has no length, no picture and no
// tracks. Any thread.
#pragma once

#include "Platform/Media/MediaComposition.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ostrel::MovieProbe {

struct ShownSize {
    double width = 0;
    double height = 0;
    bool operator==(const ShownSize&) const = default;
};

// The container's length in seconds, else the longest stream's; none when neither is known.
[[nodiscard]] std::optional<double> durationSeconds(const std::filesystem::path& movie);

// Whether the movie's header opens and names a track of pictures or sound that can be played: not
// for an empty file, one cut inside its index (even where the cut leaves a track of data, of no codec
// or of no samples), or anything but a movie. Reads the header only.
[[nodiscard]] bool hasTracks(const std::filesystem::path& movie);

// What a movie's header says of its playable tracks (as hasTracks counts them): there are none, or
// their samples all lie in the file, or some lie past its end, as in a copy that stopped inside the
// media after a whole header. Reads the header only.
enum class Tracks { none, whole, cutShort };
[[nodiscard]] Tracks tracks(const std::filesystem::path& movie);

// The first video track's size after its display rotation; 0 by 0 without a video track.
[[nodiscard]] ShownSize shownSize(const std::filesystem::path& movie);

struct VideoTrack {
    std::string codec;     // FFmpeg's codec name: "h264", "hevc", …
    int width = 0;         // as stored, before rotation
    int height = 0;
    double frameRate = 0;  // nominal frames per second; 0 when unknown
    std::int64_t bitRate = 0; // estimated bits per second; 0 when unknown
    int rotation = 0;      // clockwise degrees that show the picture upright: 0, 90, 180 or 270
    // The track's stretch of the movie's time; invalid when the file does not say.
    MediaTimeRange timeRange = {MediaTime::invalid(), MediaTime::invalid()};
    // One frame at the nominal rate; invalid when the rate is unknown.
    MediaTime frameDuration = MediaTime::invalid();
    bool operator==(const VideoTrack&) const = default;
};

struct AudioTrack {
    std::string codec; // "aac", "pcm_s16le", …
    int channels = 0;
    int sampleRate = 0;
    MediaTimeRange timeRange = {MediaTime::invalid(), MediaTime::invalid()};
    bool operator==(const AudioTrack&) const = default;
};

// The first picture track (cover art and tracks that cannot be played left out) and the first sound
// track; none without one.
[[nodiscard]] std::optional<VideoTrack> firstVideoTrack(const std::filesystem::path& movie);
[[nodiscard]] std::optional<AudioTrack> firstAudioTrack(const std::filesystem::path& movie);

} // namespace ostrel::MovieProbe
