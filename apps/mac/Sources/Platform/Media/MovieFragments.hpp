// The whole part of a fragmented movie as it lies on disk. A recording is written a fragment at a
// time ("moof" then its "mdat"); a full disk or a crash can stop a write in the middle of one, and
// a movie kept with such a tail reads with errors at its end or not at all. This walks the top-level
// boxes by their sizes alone (nothing is decoded) and finds where the last complete fragment ends,
// so the tail can be cut off before the movie is finished. Any thread; blocking (reads box headers).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ostrel::MovieFragments {

struct Whole {
    // Bytes from the start up to the end of the last box that leaves the movie whole: the index,
    // and each fragment with its media. A "moof" whose "mdat" is missing or cut is not counted.
    std::uint64_t length = 0;
    // Complete fragments within `length`; 0 means the file holds no media that can be kept.
    int fragments = 0;
    // The file's size when it was read.
    std::uint64_t size = 0;

    bool operator==(const Whole&) const = default;
};

// None when the file cannot be opened.
[[nodiscard]] std::optional<Whole> whole(const std::filesystem::path& file);

// Cuts `file` back to its whole length when a cut tail follows it. The error's description, or
// none when the file is whole or was cut (a file with no whole fragment is left as it is and
// reported: there is nothing to keep).
[[nodiscard]] std::optional<std::string> cutToWhole(const std::filesystem::path& file);

} // namespace ostrel::MovieFragments
