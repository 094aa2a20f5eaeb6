// The folders a program search walks, as a PATH-style list names them: the studio looks for ffmpeg,
// ffprobe and the speech programs there, and the child launcher finds a program named without a
// folder there, as a shell does. Pure but for the look at the files; any thread; nothing throws.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace ostrel::SearchPath {

// The non-empty entries of a colon-separated list, in order ("a::b:" gives a and b).
[[nodiscard]] std::vector<std::filesystem::path> folders(std::string_view list);

// The program a shell runs for `name`: `name` itself when it names a folder (holds a "/"), else
// the first executable file of that name in the folders of `list` (empty entries never mean the
// current folder). Empty with `error` set when there is none: ENOENT, or EACCES when a file of that
// name was found that may not be run.
[[nodiscard]] std::filesystem::path program(const std::filesystem::path& name, std::string_view list,
    std::error_code& error);

} // namespace ostrel::SearchPath
