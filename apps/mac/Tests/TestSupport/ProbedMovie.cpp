/*
 * Runs ffprobe and ffmpeg as child processes, each under a deadline of 20 or 60 seconds, and turns
 * what they print into values a test can compare. The MP4 box walk is the exception: it opens the
 * file itself and reads only box headers, which the index check then uses. An input that cannot be
 * read mostly shows as none or an empty result, while decodeErrors returns text and treats empty
 * as success. The functions share no state and can be called in any order.
 */
#include "ProbedMovie.hpp"

#include "Support/ChildProcess.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace ostrel::testing {

std::optional<ProbedStream> ProbedMovie::first(const std::string& type) const
{
    for (const auto& stream : streams)
        if (stream.type == type)
            return stream;
    return std::nullopt;
}

// Reads a field that ffprobe may write as a JSON number, as a string, or as a fraction: 1920,
// "48000" and "30000/1001" give 1920, 48000 and about 29.97. A missing field or text such as "N/A"
// gives 0, so a caller cannot tell an absent value from a real zero.
static double number(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return 0;
    if (found->is_number())
        return found->get<double>();
    if (!found->is_string())
        return 0;
    const auto text = found->get<std::string>();
    const auto slash = text.find('/');
    try {
        if (slash == std::string::npos)
            return std::stod(text);
        // ffprobe writes "0/0" for a rate it does not know, as for the frame rate of a sound
        // stream; that becomes 0 rather than a NaN, which would fail every comparison.
        const double denominator = std::stod(text.substr(slash + 1));
        return denominator == 0 ? 0 : std::stod(text.substr(0, slash)) / denominator;
    } catch (const std::exception&) {
        return 0;
    }
}

static std::string text(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::optional<ProbedMovie> probe(const std::filesystem::path& file)
{
    // Without -count_packets ffprobe leaves out nb_read_packets, and the packet count would read
    // as 0. Counting makes it go through the whole file, not just the headers.
    const auto result = runProcess({.program = "/usr/bin/ffprobe",
                                       .arguments = {"-v", "error", "-count_packets", "-show_format", "-show_streams",
                                           "-of", "json", file.string()}},
        std::chrono::seconds(60));
    if (result.exit.status != 0)
        return std::nullopt;
    // With exceptions off, broken JSON yields a discarded value, which is not an object and so
    // ends as none on the next check.
    const auto json = nlohmann::json::parse(result.output, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object())
        return std::nullopt;
    ProbedMovie movie;
    // Missing sections are tolerated: without "format" the duration stays 0, and without a
    // "streams" array the movie has no streams but is still returned.
    if (const auto format = json.find("format"); format != json.end())
        movie.duration = number(*format, "duration");
    if (const auto streams = json.find("streams"); streams != json.end() && streams->is_array()) {
        for (const auto& entry : *streams) {
            ProbedStream stream;
            stream.type = text(entry, "codec_type");
            stream.codec = text(entry, "codec_name");
            stream.tag = text(entry, "codec_tag_string");
            stream.width = static_cast<int>(number(entry, "width"));
            stream.height = static_cast<int>(number(entry, "height"));
            stream.sampleRate = static_cast<int>(number(entry, "sample_rate"));
            stream.channels = static_cast<int>(number(entry, "channels"));
            stream.startTime = number(entry, "start_time");
            stream.duration = number(entry, "duration");
            stream.packets = static_cast<std::int64_t>(number(entry, "nb_read_packets"));
            stream.bitRate = static_cast<std::int64_t>(number(entry, "bit_rate"));
            stream.frameRate = number(entry, "avg_frame_rate");
            stream.colourSpace = text(entry, "color_space");
            stream.colourPrimaries = text(entry, "color_primaries");
            stream.colourTransfer = text(entry, "color_transfer");
            stream.colourRange = text(entry, "color_range");
            movie.streams.push_back(stream);
        }
    }
    return movie;
}

std::string decodeErrors(const std::filesystem::path& file)
{
    // The check of a player strict about timestamps: every line ffmpeg says at its error level, the
    // null output's own among them (it refuses a frame stamped at or before the last), and the
    // first error ends the run.
    const auto result = runProcess({.program = "/usr/bin/ffmpeg",
                                       .arguments = {"-nostdin", "-hide_banner", "-nostats", "-v", "error", "-xerror",
                                           "-err_detect", "+crccheck+bitstream+buffer", "-i", file.string(), "-f", "null", "-"}},
        std::chrono::seconds(60));
    // Empty text means the movie passed, so a failure without output has to be put into words. A
    // run killed by signal 9 that printed nothing gives "ffmpeg ended with signal 9 and said
    // nothing".
    if (result.exit != ProcessExit {0, false} && result.error.empty())
        return fmt::format("ffmpeg ended with {}{} and said nothing", result.exit.signaled ? "signal " : "status ",
            result.exit.status);
    return result.error;
}

// Hops from header to header by each box's size. With a 32-byte ftyp followed by a 1000-byte moov,
// headers are read at offsets 0, 32 and 1032. A damaged or cut-off file gives the boxes found up
// to that point, and an unreadable one gives an empty list.
std::vector<std::string> topLevelBoxes(const std::filesystem::path& file)
{
    std::vector<std::string> boxes;
    std::ifstream in(file, std::ios::binary);
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error)
        return boxes;
    std::uint64_t at = 0;
    while (at + 8 <= size) {
        in.seekg(static_cast<std::streamoff>(at));
        unsigned char header[16] = {};
        if (!in.read(reinterpret_cast<char*>(header), 8))
            break;
        // The size is big-endian and counts the header itself: bytes 00 00 00 20 mean 32 bytes in
        // total, so adding it to the box's offset lands on the next header.
        std::uint64_t length = (std::uint64_t(header[0]) << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
        boxes.emplace_back(reinterpret_cast<const char*>(header + 4), 4);
        // A size of 1 says that the real size is in the 8 bytes after the type, as for media too
        // large for 32 bits.
        if (length == 1) {
            if (!in.read(reinterpret_cast<char*>(header + 8), 8))
                break;
            length = 0;
            for (int index = 8; index < 16; ++index)
                length = (length << 8) | header[index];
        } else if (length == 0) {
            // A size of 0 means the box runs to the end of the file, so nothing can follow it. Its
            // type is already in the list.
            break;
        }
        // A box cannot be smaller than its 8-byte header. Without this check a 64-bit size of 0
        // would keep the walk at the same offset forever.
        if (length < 8)
            break;
        at += length;
    }
    return boxes;
}

bool indexComesFirst(const std::filesystem::path& file)
{
    const auto boxes = topLevelBoxes(file);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    // An absent "mdat" is the end iterator, which lies after any found "moov", so a file with an
    // index and no media box counts as true. Without "moov" the answer is false.
    return moov != boxes.end() && moov < mdat;
}

std::optional<double> meanVolume(const std::string& input, std::optional<double> seconds)
{
    ProcessOptions options;
    options.program = "/usr/bin/ffmpeg";
    // The log level stays at its default, unlike in the other ffmpeg runs here, because
    // volumedetect reports at info level and "-v error" would hide its figures.
    options.arguments = {"-hide_banner", "-nostats"};
    // A stream that stalls ends the read instead of the deadline.
    if (input.find("://") != std::string::npos)
        options.arguments.insert(options.arguments.end(), {"-rw_timeout", "5000000"});
    options.arguments.insert(options.arguments.end(), {"-i", input});
    if (seconds)
        options.arguments.insert(options.arguments.end(), {"-t", std::to_string(*seconds)});
    options.arguments.insert(options.arguments.end(), {"-vn", "-af", "volumedetect", "-f", "null", "-"});
    const ProcessResult result = runProcess(options, std::chrono::seconds(20));
    const std::string_view marker = "mean_volume: ";
    const auto at = result.error.find(marker);
    if (at == std::string::npos)
        return std::nullopt;
    // The number is parsed in place and parsing stops at the first character that is not part of
    // it: "mean_volume: -23.5 dB" gives -23.5.
    const char* begin = result.error.data() + at + marker.size();
    double volume = 0;
    if (std::from_chars(begin, result.error.data() + result.error.size(), volume).ec != std::errc())
        return std::nullopt;
    return volume;
}

// The crop keeps half the width and half the height from the top-left corner, so a 1920 by 1080
// picture is measured over 960 by 540. signalstats then gives the mean luma of each frame.
std::vector<std::pair<double, double>> brightness(const std::filesystem::path& movie)
{
    const ProcessResult result = runProcess({.program = "/usr/bin/ffprobe",
                                                .arguments = {"-v", "error", "-f", "lavfi", "-i",
                                                    "movie=" + movie.string() + ",crop=iw/2:ih/2:0:0,signalstats",
                                                    "-show_entries", "frame=pts_time:frame_tags=lavfi.signalstats.YAVG",
                                                    "-of", "csv=p=0"}},
        std::chrono::seconds(60));
    std::vector<std::pair<double, double>> frames;
    if (result.exit != ProcessExit {0, false})
        return frames;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        // Each line holds the time and the mean, so "0.033333,101.25" becomes the pair (0.033333,
        // 101.25). Lines without a comma are passed over, and a field that does not parse stays 0.
        const auto comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        double time = 0;
        double mean = 0;
        std::from_chars(line.data(), line.data() + comma, time);
        std::from_chars(line.data() + comma + 1, line.data() + line.size(), mean);
        frames.emplace_back(time, mean);
    }
    return frames;
}

std::vector<float> decodedSound(const std::filesystem::path& movie)
{
    ProcessOptions options;
    options.program = "/usr/bin/ffmpeg";
    options.arguments = {"-v", "error", "-i", movie.string(), "-map", "0:a:0", "-f", "f32le", "-ac", "1", "-ar", "48000", "-"};
    // Mono 32-bit samples at 48 kHz take 192000 bytes a second, so 64 MiB has room for about 349
    // seconds of sound.
    options.keptOutputBytes = 64 << 20;
    const ProcessResult result = runProcess(options, std::chrono::seconds(60));
    if (result.exit != ProcessExit {0, false})
        return {};
    // The division drops an incomplete last sample. The bytes are copied rather than cast because
    // a string's buffer need not be aligned for float.
    std::vector<float> samples(result.output.size() / sizeof(float));
    std::memcpy(samples.data(), result.output.data(), samples.size() * sizeof(float));
    return samples;
}

std::optional<YCbCr> firstPictureCodes(const std::string& input, int pictureWidth, int pictureHeight, int x, int y,
    double seconds)
{
    // Outside this range the offsets below would point into another row or plane, or past the
    // output.
    if (x < 0 || y < 0 || x >= pictureWidth || y >= pictureHeight)
        return std::nullopt;
    const auto width = static_cast<std::size_t>(pictureWidth);
    const auto height = static_cast<std::size_t>(pictureHeight);
    const std::size_t luma = width * height;
    // Each chroma plane has half the picture's width and height, rounded up so that odd sizes keep
    // their last column and row: 5 by 3 has 15 luma bytes and two planes of 3 by 2, 27 bytes in
    // all.
    const std::size_t chroma = ((width + 1) / 2) * ((height + 1) / 2);
    // Planar 4:2:0 as the encoders wrote it: the codes stored, not a conversion of them.
    ProcessOptions options;
    options.program = "/usr/bin/ffmpeg";
    options.arguments = {"-v", "error"};
    // Placed before -i, the option seeks in the input instead of decoding and discarding. At 0 it
    // is left out, and a live stream is simply read from where it starts.
    if (seconds > 0)
        options.arguments.insert(options.arguments.end(), {"-ss", fmt::format("{:.3f}", seconds)});
    options.arguments.insert(options.arguments.end(),
        {"-i", input, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "yuv420p", "pipe:1"});
    options.keptOutputBytes = luma + 2 * chroma;
    const auto result = runProcess(options, std::chrono::seconds(60));
    // Too few bytes mean that no picture came or that it is smaller than the caller said; reading
    // on would run past the output.
    if (result.exit.status != 0 || result.output.size() < luma + 2 * chroma)
        return std::nullopt;
    // Going through unsigned char keeps codes above 127 positive; where char is signed, 235 would
    // otherwise read as -21.
    const auto at = [&](std::size_t offset) { return static_cast<int>(static_cast<unsigned char>(result.output[offset])); };
    // One chroma sample covers two by two pixels. In a 6 by 4 picture, (3, 2) has its luma at 2 *
    // 6 + 3 = 15 and its chroma at 1 * 3 + 1 = 4, so Cb is byte 24 + 4 = 28 and Cr is byte 24 + 6
    // + 4 = 34.
    const std::size_t chromaAt = static_cast<std::size_t>(y / 2) * ((width + 1) / 2) + static_cast<std::size_t>(x / 2);
    return YCbCr{at(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)), at(luma + chromaAt),
        at(luma + chroma + chromaAt)};
}

} // namespace ostrel::testing
