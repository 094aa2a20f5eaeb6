/*
 * Finds an ffprobe, runs it once per question and turns its short text answers into numbers export
 * can plan with. Each question goes through one helper that reports whether the program ran, its
 * status and its trimmed output; the caller then picks its own fallback. The header reading skips
 * the child process but shares the rate rules and the even-size rounding, so both ways give the
 * same kind of answer.
 */
#include "Editor/ExportProbe.hpp"

#include "Editor/ZoomFilter.hpp"
#include "Live/LiveText.hpp"
#include "Platform/Media/MovieFile.hpp"
#include "Platform/Media/MovieProbe.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "Support/SearchPath.hpp"
#include "Support/Text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <limits>

namespace fs = std::filesystem;

namespace ostrel {

// Any one of the three execute bits is enough, so this does not prove that the current user may
// run the file; a launch that fails is still handled in ask().
static bool isExecutable(const fs::path& path, const FileManager& fileManager)
{
    if (!fileManager.isRegularFile(path))
        return false;
    const auto mode = fileManager.permissions(path);
    constexpr auto anyExecute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    return mode && (*mode & anyExecute) != fs::perms::none;
}

std::string TakeExport::ffprobeProgram(const std::string& ffmpeg, const std::optional<fs::path>& exeDirectory,
    std::string_view path, const FileManager& fileManager)
{
    std::vector<fs::path> folders;
    if (!ffmpeg.empty())
        folders.push_back(fs::path(ffmpeg).parent_path());
    if (exeDirectory && !exeDirectory->empty())
        folders.push_back(*exeDirectory);
    for (fs::path& folder : SearchPath::folders(path))
        folders.push_back(std::move(folder));
    for (const fs::path& folder : folders) {
        const fs::path candidate = folder / "ffprobe";
        // A bare "ffmpeg" has an empty parent folder, which would make the candidate a relative
        // path looked up in the current directory; empty folders are skipped for that reason.
        if (!folder.empty() && isExecutable(candidate, fileManager))
            return candidate.string();
    }
    return {};
}

std::string TakeExport::ffprobeProgram(const std::string& ffmpeg, const FileManager& fileManager)
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const char* path = std::getenv("PATH");
    // An unreadable link only drops the application's folder from the search. An unset PATH
    // becomes empty text, since a string_view must not be built from a null pointer.
    return ffprobeProgram(ffmpeg, error ? std::nullopt : std::optional(self.parent_path()), path ? path : "", fileManager);
}

// The defaults describe a program that never ran, so callers test both started and status before
// they read output.
struct ProbeAnswer {
    bool started = false;
    int status = -1;
    std::string output; // trimmed; empty when not UTF-8
};

static ProbeAnswer ask(const fs::path& video, const std::string& ffmpeg, const char* selection, const char* entries)
{
    // ffprobe would hang on a pipe or stream a device for as long as the probe limit.
    const auto program = TakeExport::ffprobeProgram(ffmpeg, FileManager::standard());
    if (program.empty() || MovieFile::kind(video) == MovieFile::Kind::notPlainFile)
        return {};
    try {
        // The "csv=p=0" form leaves out the section name, so the output is just the values
        // separated by commas.
        const auto result = runProcess({.program = program,
            .arguments = {"-v", "error", "-select_streams", selection, "-show_entries", entries, "-of", "csv=p=0", video.string()}},
            TakeExport::probeLimit);
        // An ffprobe ended at the limit tells nothing; it counts as one that failed.
        const auto status = result.exit.signaled ? -1 : result.exit.status;
        return {true, status, LiveText::isValidUTF8(result.output) ? trimmed(result.output) : std::string()};
    } catch (const std::system_error&) {
        return {};
    }
}

// The whole text must be a number, so "N/A" or "48k" gives none. from_chars also accepts "inf" and
// "nan", which is why callers check that the result is finite.
static std::optional<double> decimal(std::string_view text)
{
    double value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || text.empty())
        return std::nullopt;
    return value;
}

static int wholeNumber(std::string_view text)
{
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end ? value : 0;
}

// Empty pieces are dropped, so a doubled or trailing separator does not count as a field:
// "1920,1080," gives two pieces. The views point into the caller's text, which must outlive them.
static std::vector<std::string_view> pieces(std::string_view text, char separator)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto at = std::min(text.find(separator, start), text.size());
        if (at > start)
            result.push_back(text.substr(start, at - start));
        // When no separator is left, at is the text's size, so this step moves start past the end
        // and stops the loop.
        start = at + 1;
    }
    return result;
}

double TakeExport::frameRate(std::string_view text)
{
    const auto parts = pieces(text, '/');
    double value = parts.empty() ? 0 : decimal(parts[0]).value_or(0);
    if (parts.size() >= 2) {
        // "30000/1001" gives about 29.97. "0/0" gives 0 rather than a division by zero, and the
        // range test below turns that into 30.
        if (const auto denominator = decimal(parts[1]))
            value = *denominator == 0 ? 0 : value / *denominator;
    }
    return std::isfinite(value) && value >= 1 && value <= 120 ? value : 30;
}

TakeExport::Probe TakeExport::probe(const fs::path& video, const std::string& ffmpeg)
{
    // ffprobe writes the entries in its own order: width, height, colour space, then the rate.
    const auto answer = ask(video, ffmpeg, "v:0", "stream=width,height,color_space,r_frame_rate");
    const auto parts = pieces(answer.output, ',');
    const int width = parts.size() > 0 ? wholeNumber(parts[0]) : 0;
    const int height = parts.size() > 1 ? wholeNumber(parts[1]) : 0;
    if (!answer.started || answer.status != 0 || width < 2 || height < 2)
        return {0, 0, 30, "30", std::string(missingSize)};
    // The colour space may be absent, which moves the rate forward: "1920,1080,bt709,30/1" has it
    // fourth, "1920,1080,30/1" third.
    const bool tagged = parts.size() > 3;
    const std::string rateText = parts.size() > 2 ? std::string(parts[tagged ? 3 : 2]) : std::string();
    const auto fps = frameRate(rateText);
    // An odd size loses one pixel, 1921 becoming 1920. The test above for at least 2 keeps this
    // from ever reaching 0.
    Probe result{width - width % 2, height - height % 2, fps, cadence(fps, rateText), {}};
    if (tagged)
        result.colours = VideoColour::matrixNamed(parts[2]);
    return result;
}

TakeExport::Probe TakeExport::headerProbe(const fs::path& video)
{
    const auto track = MovieProbe::firstVideoTrack(video);
    if (!track || track->width < 2 || track->height < 2)
        return {0, 0, 30, "30", std::string(missingSize)};
    const auto& frame = track->frameDuration;
    // The rate is the frame duration turned over: a value of 1001 at timescale 30000 gives
    // "30000/1001". A duration that is zero, negative or not numeric leaves the text empty, which
    // frameRate reads as 30.
    const auto rateText = frame.isNumeric() && frame.value > 0 && frame.timescale > 0
        ? fmt::format("{}/{}", frame.timescale, frame.value)
        : std::string();
    const auto fps = frameRate(rateText);
    return {track->width - track->width % 2, track->height - track->height % 2, fps, cadence(fps, rateText), {}};
}

bool TakeExport::hasAudio(const fs::path& video, const std::string& ffmpeg)
{
    const auto answer = ask(video, ffmpeg, "a:0", "stream=index");
    // Only a clean run can answer no, because an empty output after a failure says nothing about
    // the movie.
    if (!answer.started || answer.status != 0)
        return true;
    return !answer.output.empty();
}

std::uint64_t TakeExport::audioStartMs(const fs::path& video, const std::string& ffmpeg)
{
    const auto answer = ask(video, ffmpeg, "a:0", "stream=start_time");
    if (!answer.started || answer.status != 0)
        return 0;
    // A movie without sound gives empty output, which does not parse and so ends as 0, like a
    // start that is unknown.
    const auto value = decimal(answer.output);
    if (!value || !std::isfinite(*value) || *value <= 0)
        return 0;
    // As a double the 64-bit maximum rounds up to 2^64, so the test below uses >= to refuse that
    // value too; the cast could not hold it.
    const auto ms = std::round(*value * 1000.0);
    // A start beyond what 64 bits of milliseconds hold is no start we can use.
    if (ms >= static_cast<double>(std::numeric_limits<std::uint64_t>::max()))
        return 0;
    return static_cast<std::uint64_t>(ms);
}

} // namespace ostrel
