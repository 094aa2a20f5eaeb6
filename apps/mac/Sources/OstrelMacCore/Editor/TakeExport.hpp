// Export of takes, planned then run. A plan says what ffmpeg is to make of a take (the kept clips
// as cuts, each with its video filter and source, the captions on the output's time line, or one
// whole ffmpeg argument list for a layered edit) or why it cannot be made: a refusal sentence for
// the user, in which case nothing else in the plan is used. Planning reads side files and probe
// results, writes nothing and never throws; ExportRun.hpp runs a plan.
//
// This header holds the values every export shares and the plan of one take; ZoomFilter.hpp,
// ExportRun.hpp, ExportProbe.hpp and SequenceExport.hpp hold the rest of the namespace. Any thread.
#pragma once

#include "Platform/Media/VideoColour.hpp"
#include "Takes/CaptionLine.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

class FileManager;

namespace TakeExport {

// One part of the output: the source movie from startMs to endMs (exclusive).
struct Cut {
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0;
    std::string filter; // a video filter chain, empty for none
    std::string input;  // the movie this cut comes from; empty means the plan's input
    bool silent = false; // the source has no sound: the run generates silence of the cut's length
    // Picture frames this part holds when it is joined to others (0: as many as the range gives).
    // Ranges rarely fall on frame times, and each part rounds up to whole frames; budgeting the
    // frames from the running total keeps the joined movie within half a frame of the cuts' sum.
    std::uint64_t frames = 0;
    double frameRate = 0; // of those frames

    bool operator==(const Cut&) const = default;
};

struct Plan {
    std::string program; // the ffmpeg to run
    std::string input;
    std::string output;
    std::string refusal; // empty when the export can run
    std::vector<Cut> cuts;
    bool needsSourceRate = false; // planned without a frame rate over two cuts or more: probe, plan again
    std::vector<CaptionLine> captions; // on the output's time line
    bool uniformAudio = false; // every cut's sound becomes 48 kHz stereo
    std::vector<std::string> mixArguments; // a whole ffmpeg argument list; when set, cuts are not used
    // Texts the mix arguments draw, each read by ffmpeg from its file (never from the filter
    // graph, where quotes, colons and % would be parsed); the run writes them before ffmpeg starts
    // and removes their folder when it returns.
    std::vector<std::pair<std::string, std::string>> textFiles; // path, text
    // The matrix every cut is converted into (by its filter) and tagged with; none when each cut
    // keeps its source's size, whose rule then names its colours.
    std::optional<ColourMatrix> colours;

    bool operator==(const Plan&) const = default;
};

// What ffprobe says about a movie (ExportProbe.hpp).
struct Probe {
    int width = 0;
    int height = 0;
    double fps = 30;
    std::string rate;
    std::string message; // empty when the probe worked
    bool audio = true;
    std::uint64_t audioStartMs = 0;
    std::optional<ColourMatrix> colours; // as the picture is tagged; none when it is not

    // The matrix the picture was written in: its tag, else the studio's rule for its size, which
    // is also how players draw it.
    [[nodiscard]] ColourMatrix matrix() const { return colours.value_or(VideoColour::matrixFor(width, height)); }

    bool operator==(const Probe&) const = default;
};

inline constexpr std::string_view otherMotion = "Export writes the clip cuts. A motion preset other than click zoom "
                                                "stays on the project and is not burned into this file.";
inline constexpr std::string_view hiddenVideo = "The video track is hidden. Show it before export.";
inline constexpr std::string_view hiddenAudio = "The audio track is hidden. Show it before export.";
inline constexpr std::string_view alreadyRunning = "An export is already running.";
inline constexpr std::string_view missingSize = "could not read the video size";
inline constexpr std::string_view ffmpegMissing = "ffmpeg was not found.";

// The plan of one take: its kept clips as cuts, recorded click zooms burned in through zoompan
// filters, its caption lines mapped onto the output. `ffmpeg` is empty when none was found;
// `durationMs` 0, `width` and `height` 0, `fps` 30 and an empty `rate` stand for "not probed".
// Refuses a missing take, a damaged editor document, hidden video or audio, an edit whose bubble
// placement the export would drop, a motion preset other than click zoom, bad clips, and zooms
// on a picture of unknown size (missingSize: probe and plan again).
[[nodiscard]] Plan plan(const std::filesystem::path& video, const std::string& ffmpeg, std::uint64_t durationMs,
    int width, int height, double fps, const std::string& rate, const FileManager& fileManager);

// Gives each of two or more cuts its frame budget at `fps`: the frames up to its end in the running
// total of the cuts' lengths, less those already given, at least one.
void budgetFrames(std::vector<Cut>& cuts, double fps);

// The frame nearest `ms` at `fps` frames a second: where a part of an export starts and ends, its
// picture and its sound alike, so that every part holds whole frames of both.
[[nodiscard]] std::int64_t nearestFrame(std::uint64_t ms, double fps);
// `frames` at `fps` in seconds, rounded down to the microsecond ("1.033333"): a seek or trim to a
// frame's time written so keeps that frame.
[[nodiscard]] std::string frameSeconds(std::int64_t frames, double fps);

// "<stem>-export.mp4" beside the take ("take-export.mp4" for an empty stem).
[[nodiscard]] std::filesystem::path outputURL(const std::filesystem::path& video);

} // namespace TakeExport
} // namespace ostrel
