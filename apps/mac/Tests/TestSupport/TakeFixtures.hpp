// Take movies and their read-back for the editor and export tests: movies are made by the real
// ffmpeg from its lavfi sources, and read back with the real ffprobe.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::testing {

// Runs ffmpeg with `arguments` (after "-v error -nostdin -y") and `file` last; throws with ffmpeg's
// error output when it fails.
void makeMovie(const std::filesystem::path& file, const std::vector<std::string>& arguments);

// The export tests' take: testsrc at `width`×`height` and 30 fps with a 440 Hz sine, `seconds` long,
// H.264 and AAC in MP4.
void makeTake(const std::filesystem::path& file, int seconds = 10, int width = 640, int height = 360);

// ffprobe's standard output for `arguments` (after "-v error") and `file` last, trimmed; throws
// when ffprobe fails.
[[nodiscard]] std::string probeText(const std::filesystem::path& file, const std::vector<std::string>& arguments);

// The length of the first stream of `selection` ("v:0", "a:0") in seconds, from its packets.
[[nodiscard]] double streamSeconds(const std::filesystem::path& file, const std::string& selection);

} // namespace ostrel::testing
