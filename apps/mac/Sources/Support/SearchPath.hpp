// The folders a program search walks, as a PATH-style list names them: the studio looks for ffmpeg,
// ffprobe and the speech programs there. Pure; any thread; nothing throws.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace ostrel::SearchPath {

// The non-empty entries of a colon-separated list, in order ("a::b:" gives a and b).
[[nodiscard]] std::vector<std::filesystem::path> folders(std::string_view list);

} // namespace ostrel::SearchPath
