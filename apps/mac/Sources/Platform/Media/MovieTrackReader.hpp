// Reads one track of a movie from start to end, in presentation order, for code that re-encodes
// it: the first picture track decoded to upright BGRA pictures of a chosen size (the display
// rotation applied), or the first sound track decoded to interleaved 32-bit floats, or the sound
// track's compressed packets unchanged. Each reader opens the file on its own, so two readers of
// one movie move independently, and holds at most a few packets and one frame at a time. Backed by
// libavformat, libavcodec, libswscale and libswresample. A reader is used from one thread at a
// time; nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class VideoTrackReader {
public:
    // None when the movie has no decodable picture track.
    [[nodiscard]] static std::unique_ptr<VideoTrackReader> open(const std::filesystem::path& movie);
    virtual ~VideoTrackReader();

    // The picture's size as shown (rotation applied).
    [[nodiscard]] virtual int shownWidth() const = 0;
    [[nodiscard]] virtual int shownHeight() const = 0;

    // Decodes the next picture, upright, scaled to `width` × `height` (stretched: give a size of
    // the shown aspect), into `bgra` rows of `bytesPerRow` bytes. Its presentation time in seconds
    // from the track's start; none at the end of the track or on a failure (failed() tells which).
    [[nodiscard]] virtual std::optional<double> next(int width, int height, std::uint8_t* bgra, std::size_t bytesPerRow) = 0;
    [[nodiscard]] virtual bool failed() const = 0;
};

struct SoundChunk {
    std::vector<float> samples; // interleaved, channels × frames
    double seconds = 0;         // presentation time of the first frame, from the track's start
};

struct SoundPacket {
    std::vector<std::uint8_t> data;
    std::int64_t presentation = 0; // in samples of the track's rate, from the track's start
    std::int64_t duration = 0;     // in samples
};

class AudioTrackReader {
public:
    // None when the movie has no sound track whose codec FFmpeg knows.
    [[nodiscard]] static std::unique_ptr<AudioTrackReader> open(const std::filesystem::path& movie);
    virtual ~AudioTrackReader();

    [[nodiscard]] virtual std::string codec() const = 0;
    [[nodiscard]] virtual int channels() const = 0;
    [[nodiscard]] virtual int sampleRate() const = 0;
    // The codec's setup bytes (an AAC AudioSpecificConfig), for a writer that copies the packets.
    [[nodiscard]] virtual std::vector<std::uint8_t> setupBytes() const = 0;

    // The next decoded stretch of sound; none at the end or on a failure.
    [[nodiscard]] virtual std::optional<SoundChunk> nextChunk() = 0;
    // The next compressed packet; none at the end or on a failure. Use this or nextChunk(), not both.
    [[nodiscard]] virtual std::optional<SoundPacket> nextPacket() = 0;
    [[nodiscard]] virtual bool failed() const = 0;
};

} // namespace ostrel
