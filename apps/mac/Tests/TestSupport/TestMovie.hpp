// Movies made for tests with the ffmpeg program, and read back with ffprobe.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::testing {

// Runs ffmpeg with `arguments` (inputs, codecs, options) writing `file`; fails the test when it
// does not succeed.
void makeMovie(const std::filesystem::path& file, const std::vector<std::string>& arguments);

// ffprobe's -show_format -show_streams answer as JSON; null when ffprobe fails.
[[nodiscard]] nlohmann::json probeMovie(const std::filesystem::path& file);

// The first stream of a kind ("video", "audio") in a probeMovie answer; null when none.
[[nodiscard]] nlohmann::json probedStream(const nlohmann::json& probe, const std::string& kind);

// Whether the movie's index (moov) comes before its samples (mdat), as a fast-start MP4 has it.
[[nodiscard]] bool indexComesFirst(const std::filesystem::path& file);

} // namespace ostrel::testing
