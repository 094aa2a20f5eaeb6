// A movie or sound file read back as a person checking it would: through the ffprobe program (its
// streams, codecs, sizes, rates, lengths and packet counts) and through its top-level MP4 boxes
// (to see that the index comes before the media).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::testing {

struct ProbedStream {
    std::string type; // "video", "audio"
    std::string codec; // "h264", "hevc", "aac"
    std::string tag; // "avc1", "hvc1", "mp4a"
    int width = 0;
    int height = 0;
    int sampleRate = 0;
    int channels = 0;
    double startTime = 0;
    double duration = 0;
    std::int64_t packets = 0;
    std::int64_t bitRate = 0;
    double frameRate = 0; // the average frame rate
    // ffprobe's words: "bt709", "smpte170m", "unknown"; range "tv" or "pc".
    std::string colourSpace;
    std::string colourPrimaries;
    std::string colourTransfer;
    std::string colourRange;
};

struct ProbedMovie {
    double duration = 0;
    std::vector<ProbedStream> streams;

    [[nodiscard]] std::optional<ProbedStream> first(const std::string& type) const;
};

// None when ffprobe cannot read the file.
[[nodiscard]] std::optional<ProbedMovie> probe(const std::filesystem::path& file);

// What `ffmpeg -v error -xerror -i FILE -f null -` says (with every error check of the decoders
// on): empty for a movie that decodes whole with strictly increasing times; when ffmpeg fails
// without a word, how it ended.
[[nodiscard]] std::string decodeErrors(const std::filesystem::path& file);

// The four-letter types of the file's top-level boxes, in order ("ftyp", "moov", "mdat").
[[nodiscard]] std::vector<std::string> topLevelBoxes(const std::filesystem::path& file);

// True when the box list has a "moov" before the first "mdat".
[[nodiscard]] bool indexComesFirst(const std::filesystem::path& file);

// The mean volume in dB that ffmpeg's volumedetect finds in the audio of a file or a stream's URL,
// in its first `seconds` when given; none when it gave no audio.
[[nodiscard]] std::optional<double> meanVolume(const std::string& input, std::optional<double> seconds = std::nullopt);

// The movie's frames as (presentation seconds, mean brightness 0...255 of the picture's top-left
// quarter, away from the bubble); empty when ffprobe cannot read it.
[[nodiscard]] std::vector<std::pair<double, double>> brightness(const std::filesystem::path& movie);

// The movie's first sound track as 48 kHz mono samples, from the track's own start time.
[[nodiscard]] std::vector<float> decodedSound(const std::filesystem::path& movie);

// The Y, Cb and Cr codes at (x, y) of the first picture of a file or stream of width × height
// (of a file, the first from `seconds` on), decoded by ffmpeg without any conversion; none when it
// gave no such picture.
struct YCbCr {
    int y = 0;
    int cb = 0;
    int cr = 0;
};
[[nodiscard]] std::optional<YCbCr> firstPictureCodes(const std::string& input, int width, int height, int x, int y,
    double seconds = 0);

} // namespace ostrel::testing
