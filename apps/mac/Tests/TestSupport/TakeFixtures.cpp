/*
 * Builds take movies, timelines and whole recorded sessions with ffmpeg and the application's own
 * library code, then reads them back as streams, bytes or frames. The makers all go through
 * makeMovie, and the flashing ones share one argument list, so short, late and long takes carry
 * the same marks. The two fast-start cutters share a remuxed copy and the index offset found in
 * it. Failures of ffmpeg and ffprobe are thrown as exceptions with the tool's error output.
 */
#include "TakeFixtures.hpp"

#include "ProbedMovie.hpp"
#include "TestHome.hpp"

#include "Capture/CaptureDesk.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryView.hpp"
#include "Library/StudioTracks.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"
#include "Support/TimeZone.hpp"
#include "Takes/IsoPlan.hpp"
#include "Takes/TakePaths.hpp"
#include "Platform/Media/VideoColour.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace ostrel::testing {

using namespace std::chrono_literals;

void makeMovie(const std::filesystem::path& file, const std::vector<std::string>& arguments)
{
    std::vector<std::string> all{"-v", "error", "-nostdin", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back(file.string());
    // A bare file name has an empty parent path, so there is no folder to make for it.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    const auto made = runProcess({.program = "/usr/bin/ffmpeg", .arguments = all}, 120s);
    if (made.exit.status != 0)
        throw std::runtime_error("ffmpeg could not make " + file.string() + ": " + made.error);
}

void makeTake(const std::filesystem::path& file, int seconds, int width, int height)
{
    const auto length = std::to_string(seconds);
    // yuv420p halves the colour planes both ways, so both sides must be even: 640x360 gets it,
    // while 641x360 gets yuv444p. -shortest ends the file with the shorter of the two streams.
    makeMovie(file, {"-f", "lavfi", "-i",
        "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=30:duration=" + length, "-f",
        "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + length, "-c:v", "libx264", "-preset",
        "ultrafast", "-pix_fmt", (width % 2 == 0 && height % 2 == 0) ? "yuv420p" : "yuv444p", "-c:a", "aac", "-shortest"});
}

// The arguments that make a flashing take of `seconds` (the output file aside).
static std::vector<std::string> flashingTake(int seconds, int width, int height)
{
    const auto length = std::to_string(seconds);
    // The picture test adds 1 ms so that a frame time rounded just below the half second still
    // counts as white. At 30 fps, frame 15 (0.5 s) gives 0.001 and is white, and frame 18 (0.6 s)
    // gives 0.101 and is black, so each flash lasts frames 15 to 17. The commas inside the
    // expressions are escaped because a plain comma would start the next filter.
    std::vector<std::string> arguments{"-f", "lavfi", "-i",
        fmt::format("color=c=black:s={}x{}:r=30:d={},drawbox=c=white:t=fill:enable='lt(mod(t+0.001-0.5\\,1)\\,0.1)'", width,
            height, length),
        "-f", "lavfi", "-i",
        "aevalsrc='if(lt(mod(t-0.5\\,1)\\,0.1)\\,0.8*sin(2*PI*1000*t)\\,0.05*sin(2*PI*440*t))':s=48000:c=stereo:d=" + length,
        "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
    for (auto& tag : VideoColour::taggingArguments(VideoColour::matrixFor(width, height)))
        arguments.push_back(std::move(tag));
    arguments.insert(arguments.end(), {"-c:a", "aac", "-shortest"});
    return arguments;
}

void makeFlashingTake(const std::filesystem::path& file, int seconds, int width, int height, int lateFrames)
{
    auto arguments = flashingTake(seconds, width, height);
    if (lateFrames == 0) {
        makeMovie(file, arguments);
        return;
    }
    // Moved in the file as it stands, so its picture track's own start time says so.
    auto made = file;
    // The name still ends in .mp4 (take.mp4 gives take.early.mp4), since ffmpeg picks the
    // container from the extension.
    made.replace_extension(".early.mp4");
    makeMovie(made, arguments);
    // The same file is opened twice because -itsoffset moves only the input that follows it: the
    // picture comes from the shifted first input, the sound from the unshifted second. Three late
    // frames give an offset of 0.100000 s. Copying the streams leaves the encoded frames as they
    // were.
    makeMovie(file, {"-itsoffset", fmt::format("{:.6f}", lateFrames / 30.0), "-i", made.string(), "-i", made.string(), "-map",
        "0:v", "-map", "1:a", "-c", "copy"});
    std::filesystem::remove(made);
}

void makeLongFlashingTake(const std::filesystem::path& file, int pieces, int width, int height)
{
    auto piece = file;
    piece.replace_extension(".piece.mp4");
    auto arguments = flashingTake(longTakePieceSeconds, width, height);
    // At 30 fps, a key frame at least every 60 frames means one every 2 s.
    arguments.insert(arguments.end(), {"-g", "60"});
    makeMovie(piece, arguments);
    auto list = file;
    list.replace_extension(".pieces.txt");
    std::string lines;
    // The list names the same piece again and again, so only 16 s are ever encoded; four pieces
    // make a take of about 64 s.
    for (int index = 0; index < pieces; ++index)
        lines += "file '" + piece.string() + "'\n";
    writeText(list, lines);
    makeMovie(file, {"-f", "concat", "-safe", "0", "-i", list.string(), "-c", "copy", "-movflags", "+faststart"});
    std::filesystem::remove(list);
    std::filesystem::remove(piece);
}

// The clips must not be empty, because the trim is read from the first one. Clips of 1000–3000 and
// 5000–8000 ms give a trim of 1000–3000 ms.
void writeTimeline(const std::filesystem::path& movie, std::vector<TimelineClip> clips, std::vector<ClickEvent> events,
    std::uint64_t durationMs)
{
    auto timeline = TimelineDocument::quick(movie.string(), durationMs, TranscriptStatus::unavailable());
    timeline.clips = std::move(clips);
    // Read from the timeline, as the parameter has been moved from by now.
    timeline.trimStartMs = timeline.clips.front().startMs;
    timeline.trimEndMs = timeline.clips.front().endMs;
    timeline.events = std::move(events);
    writeText(TakePaths::sibling(movie, "timeline.json"), timeline.json().dump());
}

std::string probeText(const std::filesystem::path& file, const std::vector<std::string>& arguments)
{
    std::vector<std::string> all{"-v", "error"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back(file.string());
    const auto probed = runProcess({.program = "/usr/bin/ffprobe", .arguments = all}, 60s);
    if (probed.exit.status != 0)
        throw std::runtime_error("ffprobe could not read " + file.string() + ": " + probed.error);
    return trimmed(probed.output);
}

double streamSeconds(const std::filesystem::path& file, const std::string& type)
{
    // A file that probe gives no answer for also counts as 0 seconds here, where probeText would
    // throw.
    const auto movie = probe(file);
    const auto stream = movie ? movie->first(type) : std::nullopt;
    return stream ? stream->duration : 0;
}

std::string cutInsideIndex(const std::string& movie)
{
    // The match is on the box's type, which follows its four size bytes. Found at 1000, it keeps
    // 1064 bytes, which is 68 bytes of the box.
    const std::size_t index = movie.find("moov");
    return index == std::string::npos ? movie : movie.substr(0, std::min(movie.size(), index + 64));
}

// The movie's bytes with its index first, and where the index box starts in them.
static std::pair<std::string, std::size_t> withIndexFirst(const std::filesystem::path& movie)
{
    // The copy has a name of its own, so the movie itself is never written to, and keeps the
    // extension that tells ffmpeg the container.
    const auto moved = TestHome::path() / ("fast-start-" + movie.filename().string());
    makeMovie(moved, {"-i", movie.string(), "-map", "0", "-c", "copy", "-movflags", "+faststart"});
    std::string whole = readText(moved);
    std::filesystem::remove(moved);
    const std::size_t type = whole.find("moov");
    // A box starts with four size bytes before its type, so a match nearer the beginning than that
    // cannot be a box, and subtracting 4 would wrap around.
    if (type == std::string::npos || type < 4)
        throw std::runtime_error(movie.string() + " has no index to cut");
    return {std::move(whole), type - 4};
}

std::string cutInsideFastStartIndex(const std::filesystem::path& movie, std::size_t bytes)
{
    // With the index box at 32, 8 bytes keep the first 40 bytes of the file, so the index is left
    // with just its size and type. A count past the end keeps the whole file.
    const auto [whole, index] = withIndexFirst(movie);
    return whole.substr(0, std::min(whole.size(), index + bytes));
}

std::string cutInsideFastStartMedia(const std::filesystem::path& movie)
{
    const auto [whole, index] = withIndexFirst(movie);
    // The box size is a big-endian number that counts its own header: bytes 00 00 03 20 give 3 *
    // 256 + 32 = 800. The cast to unsigned char keeps bytes above 127 from turning negative and
    // spoiling the sum.
    std::size_t size = 0;
    for (std::size_t k = 0; k < 4; ++k)
        size = size << 8 | static_cast<unsigned char>(whole[index + k]);
    const std::size_t mediaStart = index + size;
    if (mediaStart >= whole.size())
        throw std::runtime_error(movie.string() + " has no media after its index");
    // With media from 832 in a file of 10832 bytes, 5832 are kept: the whole index and half of
    // what follows.
    return whole.substr(0, mediaStart + (whole.size() - mediaStart) / 2);
}

std::filesystem::path fakeTake(const std::string& relative)
{
    const auto movie = TestHome::path() / relative;
    writeText(movie, "not really a movie");
    return movie;
}

std::filesystem::path recordedSession(const std::vector<IsoTrack>& sources,
    const std::function<void(const std::filesystem::path&)>& make)
{
    FileManager& files = FileManager::standard();
    const LegacyPaths paths {TestHome::path()};
    // One instant serves both the project's preparation and the start time written to
    // session.json, so the two agree.
    const auto now = std::chrono::system_clock::now();
    const std::filesystem::path movie = CaptureDesk::prepareProject(
        LibraryDesk::storageFolder(paths, files), now, "Demo", TimeZone::current(), files);
    make(movie);
    std::vector<IsoTrack> tracks;
    // Each track is a copy, so the caller's list keeps its bare file names while the session gets
    // full paths. The path must be completed before make is called with it.
    for (IsoTrack track : sources) {
        track.path = (movie.parent_path() / track.path).string();
        make(track.path);
        tracks.push_back(std::move(track));
    }
    const auto startedMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    (void)IsoPlan::writeSession(movie.parent_path(), static_cast<std::uint64_t>(startedMs), tracks, files);
    (void)LibraryDesk::attachRecordingTracks(paths, movie.string(), IsoPlan::readSession(movie.parent_path(), files),
        CaptureDesk::projectID(movie, files), files);
    return movie;
}

std::string rgbFrame(const std::filesystem::path& file, double seconds, const std::string& filter)
{
    // -ss stands before -i, so ffmpeg seeks in the input instead of decoding everything up to that
    // time.
    std::vector<std::string> arguments{"-v", "error", "-nostdin", "-ss", fmt::format("{:.3f}", seconds), "-i", file.string(),
        "-frames:v", "1"};
    if (!filter.empty())
        arguments.insert(arguments.end(), {"-vf", filter});
    arguments.insert(arguments.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    const auto decoded = runProcess({.program = "/usr/bin/ffmpeg", .arguments = arguments}, 60s);
    // A time past the end can leave ffmpeg with exit status 0 and no frame, so empty output is a
    // failure too. A 640x360 frame without a filter has 640 * 360 * 3 = 691200 bytes.
    if (decoded.exit.status != 0 || decoded.output.empty())
        throw std::runtime_error("ffmpeg could not decode a frame of " + file.string() + ": " + decoded.error);
    return decoded.output;
}

double psnr(const std::string& lhs, const std::string& rhs)
{
    // Frames that cannot be compared score 0, the result of the greatest possible difference, so a
    // check for a minimum quality fails on them.
    if (lhs.size() != rhs.size() || lhs.empty())
        return 0;
    double squares = 0;
    for (std::size_t index = 0; index < lhs.size(); ++index) {
        // The bytes must be read as unsigned, or a bright 200 could count as -56.
        const double difference = static_cast<unsigned char>(lhs[index]) - static_cast<unsigned char>(rhs[index]);
        squares += difference * difference;
    }
    const double mean = squares / static_cast<double>(lhs.size());
    // Equal frames would divide by zero below. For comparison, frames that differ by 1 in every
    // byte have a mean of 1 and score about 48.1 dB.
    if (mean == 0)
        return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255.0 / mean);
}

} // namespace ostrel::testing
