// The one rule by which the media layer opens a movie (a take, a per-source file, an export's
// input): only a plain file, and never by an open that can block. A named pipe no one writes to
// would hold the opening thread in open() for good, and a link to a device would stream without
// end, so anything but a plain file (a link to one is followed) is refused before it is opened, and
// the descriptor that is opened is looked at again, for a name replaced since the look. Never
// throws. Any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::MovieFile {

enum class Kind { plain, missing, notPlainFile };

// What stands at `movie` now.
[[nodiscard]] Kind kind(const std::filesystem::path& movie);

// A descriptor (close-on-exec) of the plain file at `movie`, or -1 with `kind` saying why
// (an unreadable plain file gives `plain` and -1).
[[nodiscard]] int openPlain(const std::filesystem::path& movie, Kind* kind = nullptr);

// What a page says of a take movie it cannot show, naming it as the stored-file sentences do:
// "take.mp4 in /home/a/Takes is not a plain file and was left as it is" for anything but a plain
// file, "take.mp4 in /home/a/Takes cannot be read as a movie and was left as it is" for a plain
// file whose header names no track (empty, cut inside its index, not a movie), "take.mp4 in
// /home/a/Takes is cut short and was left as it is" for one whose header is whole but whose media
// ends early (a copy that stopped); none for a movie that reads, or nothing at all at the path (the
// pages say a missing take in words of their own). Reads the movie's header.
[[nodiscard]] std::optional<std::string> problem(const std::filesystem::path& movie);
inline constexpr std::string_view unreadableWords = " cannot be read as a movie and was left as it is";
inline constexpr std::string_view cutShortWords = " is cut short and was left as it is";

} // namespace ostrel::MovieFile
