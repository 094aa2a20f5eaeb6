// Running an export plan: it is rendered with ffmpeg into a private scratch folder on the output's
// file system (two cuts or more by one ffmpeg that cuts and joins them in one filter graph, each
// part's picture and sound the same whole frames long), captions become a soft mov_text subtitle
// track (never burned into the picture), and only the finished file, its index before its media,
// replaces the output, in one step. A failed render therefore never touches the output, and no
// scratch file is left. Also the ffmpeg launcher the studio hands to the run, and the run's three
// argument lists.
//
// The studio's launcher watches ffmpeg's progress report (-progress on its standard output): an
// ffmpeg whose report has not moved for the stall limit is ended, and so is one whose export was
// cancelled, within a fraction of a second; scratch folders a crash left are swept at start.
//
// Every numeric argument is written with "." decimals whatever the process locale. run() and the
// launcher block until ffmpeg ends: callers run them off the main thread. Nothing here throws;
// every failure is a sentence.
#pragma once

#include "Editor/TakeExport.hpp"
#include "Platform/Media/VideoColour.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

namespace TakeExport {

// Runs one program with its arguments; answers "" on success, else the failure sentence.
using Launcher = std::function<std::string(const std::string& program, const std::vector<std::string>& arguments)>;

// Reads back the movie a run made before it replaces the output; "" when it will do, else why not.
// An empty check reads nothing back (a launcher in a test that makes stand-in files).
using OutputCheck = std::function<std::string(const std::filesystem::path& movie, const Plan& plan)>;

// The studio's check: a movie with a picture track whose length is within a second (or 5 %) of
// the plan's cuts; a mix plan, whose length ffmpeg decides, needs only a picture and a length.
// Any failure is unreadableOutput or wrongLength's sentence. Blocking (it opens the file).
[[nodiscard]] std::string checkMovie(const std::filesystem::path& movie, const Plan& plan);
inline constexpr std::string_view unreadableOutput = "Export failed: ffmpeg ended without a movie that plays.";
// "Export failed: the movie ffmpeg made lasts 0.4 s, not the 12.0 s planned."
[[nodiscard]] std::string wrongLength(double seconds, double planned);

// Empty when the export succeeded; otherwise the plan's refusal, "the edit needs at least one
// clip", alreadyRunning, the launcher's sentence, "ffmpeg failed", the check's sentence or a file
// error's description. On any failure the output is left as it was, and the failure (not a cancel)
// is logged with the output's name.
[[nodiscard]] std::string run(const Plan& plan, FileManager& fileManager, const Launcher& launch,
    const OutputCheck& check = checkMovie);

// Set from any thread (a Cancel button); the export's ffmpeg is ended at the launcher's next look.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;
inline constexpr std::string_view cancelledSentence = "Export cancelled.";
inline constexpr std::chrono::seconds stallLimit {60};

// The studio's launcher: "ffmpeg did not start: …" when it cannot start; for a non-zero exit
// fullDiskSentence when any line of its error output says the disk is full (with no room at all
// ffmpeg's last line names only the stream it could not start), else "ffmpeg failed: " and
// lastErrorLine() of its error output, or "ffmpeg failed"; for a zero exit
// unfinishedOutput()'s sentence; cancelledSentence once `cancel` is set; "ffmpeg made no progress
// for <n> seconds." when its progress report stood still that long.
[[nodiscard]] Launcher watchedFfmpeg(CancelFlag cancel, std::chrono::milliseconds stall = stallLimit);

inline constexpr std::string_view fullDiskSentence = "Export failed: No space left on device.";

// ffmpeg may end with status 0 though it could not finish writing its output (a disk that fills
// at its last write): then the last line of its error output names that file, and its reason is
// the export's, as fullDiskSentence. Empty for any other error output.
[[nodiscard]] std::string unfinishedOutput(const std::string& errorOutput, const std::filesystem::path& output);

// Removes the scratch folders (".zephyl-export-…") and hidden copies an export cut off by a crash
// left in `root` and the folders below it, up to eight levels deep. Once `stop` is asked the walk
// ends where it is, leaving the rest for the next start: in a big library it takes seconds.
void sweepScratch(const std::filesystem::path& root, const std::stop_token& stop = {});

// How every exported movie is encoded: its picture in H.264 at the veryfast preset in 4:2:0, tagged
// with `colours` (the options), and its sound in AAC (the codec's name).
[[nodiscard]] std::vector<std::string> videoEncoding(ColourMatrix colours);
inline constexpr std::string_view soundCodec = "aac";

// A budgeted cut (frames set) is held to its frames and its sound to their length. Its picture is
// tagged with `colours` whatever its filter does (zoompan drops the decoder's tags).
[[nodiscard]] std::vector<std::string> cutArguments(const std::filesystem::path& input,
    const std::filesystem::path& output, const Cut& cut, bool uniformAudio, ColourMatrix colours);

// Two cuts or more, each with its `input` set, cut and joined by one ffmpeg. Each part starts at
// the frame time nearest its cut's start and holds its frame budget (`frames` at `frameRate`, both
// set): its picture those frames (the last one held where the source ends sooner), its sound
// exactly their length (silence where the source has none, or all of it for a `silent` cut). Cut
// on the same frame times and laid end to end by one concat filter, picture and sound stay in step
// however the cuts fall between frames. Cuts that follow each other within a key-frame interval
// in one source share one reading of it, decoded once; a cut further on is sought to, so an export
// costs what it keeps, not the gaps between. Without `sound` the movie has no sound track.
[[nodiscard]] std::vector<std::string> joinArguments(const std::vector<Cut>& cuts, const std::filesystem::path& output,
    bool sound, bool uniformAudio, ColourMatrix colours);
[[nodiscard]] std::vector<std::string> captionArguments(const std::filesystem::path& video,
    const std::filesystem::path& srt, const std::filesystem::path& output);

// The caption file beside an output: its extension replaced by "srt".
[[nodiscard]] std::filesystem::path srtURL(const std::filesystem::path& output);

// The last line of a program's error output that has something to show, made printable (its words
// may carry terminal colours, window titles and other control characters, and invalid bytes, which
// would garble the line they are shown on); empty when there is none.
[[nodiscard]] std::string lastErrorLine(const std::string& errorOutput);

} // namespace TakeExport
} // namespace ostrel
