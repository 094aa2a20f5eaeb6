// Take movies and their read-back for the editor and export tests: movies are made by the real
// ffmpeg from its lavfi sources, and read back with the real ffprobe.
#pragma once

#include "Takes/IsoTrack.hpp"
#include "Takes/TimelineDocument.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ostrel::testing {

// Runs ffmpeg with `arguments` (after "-v error -nostdin -y") and `file` last; throws with ffmpeg's
// error output when it fails.
void makeMovie(const std::filesystem::path& file, const std::vector<std::string>& arguments);

// The export tests' take: testsrc at `width`×`height` and 30 fps with a 440 Hz sine, `seconds` long,
// H.264 (4:4:4 for an odd size, which 4:2:0 cannot hold) and AAC in MP4.
void makeTake(const std::filesystem::path& file, int seconds = 10, int width = 640, int height = 360);

// A take whose picture and sound mark the same instants: a black picture turned white for 0.1 s
// at half past every second (0.5 s, 1.5 s, ...) at 30 fps, tagged by the studio's colour rule for
// its size, and a loud 1 kHz beep over the same 0.1 s on a quiet 440 Hz tone; H.264 and AAC in MP4.
// With `lateFrames` the picture track starts that many frames after the sound, as a take whose
// first frames came late: each flash then shows that much after its beep.
void makeFlashingTake(const std::filesystem::path& file, int seconds, int width, int height, int lateFrames = 0);

// A long flashing take as the studio records one, with a key frame every 2 s: `pieces` flashing
// takes of longTakePieceSeconds joined without encoding again (long takes are made in seconds).
inline constexpr int longTakePieceSeconds = 16;
void makeLongFlashingTake(const std::filesystem::path& file, int pieces, int width, int height);

// The editor's timeline of a take of `durationMs` keeping `clips`, with recorded click `events`.
void writeTimeline(const std::filesystem::path& movie, std::vector<TimelineClip> clips, std::vector<ClickEvent> events = {},
    std::uint64_t durationMs = 10000);

// ffprobe's standard output for `arguments` (after "-v error") and `file` last, trimmed; throws
// when ffprobe fails.
[[nodiscard]] std::string probeText(const std::filesystem::path& file, const std::vector<std::string>& arguments);

// The length in seconds of the first stream of `type` ("video", "audio"); 0 when there is none.
[[nodiscard]] double streamSeconds(const std::filesystem::path& file, const std::string& type);

// The bytes of an MP4 cut a little way into its index (its moov box), as a copy that stopped there
// leaves them; all of them when there is no index.
[[nodiscard]] std::string cutInsideIndex(const std::string& movie);

// The bytes of the movie at `movie` with its index moved before its media (as an export's fast start
// puts it), cut `bytes` past the index box's start: inside its own header or a track's.
[[nodiscard]] std::string cutInsideFastStartIndex(const std::filesystem::path& movie, std::size_t bytes);

// The bytes of the movie at `movie` with its index moved before its media, cut halfway through the
// media that follows the whole index, as a copy that stopped leaves them.
[[nodiscard]] std::string cutInsideFastStartMedia(const std::filesystem::path& movie);

// A file that stands in for a take movie where no test reads its picture, at `relative` in the
// test's home; its folder is made.
[[nodiscard]] std::filesystem::path fakeTake(const std::string& relative);

// A project session as a saved recording leaves it: a new session folder for the project "Demo"
// in the recording folder of the test's home, its session.mp4 and one file per source beside it
// (each `path` a file name there, every file made by `make`), session.json naming the sources, and
// the tracks attached to the take's row in the catalog. Returns the session.mp4.
[[nodiscard]] std::filesystem::path recordedSession(const std::vector<IsoTrack>& sources,
    const std::function<void(const std::filesystem::path&)>& make);

// One decoded frame at `seconds` as packed RGB bytes, after the optional video filter.
[[nodiscard]] std::string rgbFrame(const std::filesystem::path& file, double seconds, const std::string& filter = {});

// The peak signal-to-noise ratio of two frames of equal size, in dB (infinite when equal).
[[nodiscard]] double psnr(const std::string& lhs, const std::string& rhs);

} // namespace ostrel::testing
