// Opening a take of the library for playback: whether the picked take can play and under which
// title, where a take went after the take-layout migration moved it, and how playback resumes at
// the new place. Pure; nothing throws. Any thread (the pages call it on the main thread).
#pragma once

#include "Home/LibraryError.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ostrel {

struct LibraryTake;

namespace TakeLayout {
struct Report;
}

namespace LibraryPlayback {

struct Opened {
    std::string path;
    std::string title;
    bool operator==(const Opened&) const = default;
};

struct Resume {
    double seconds = 0;
    float rate = 1;
    bool seek = false;
    bool operator==(const Resume&) const = default;

    // Seeks back to `seconds` only when the old position is valid, finite and not negative.
    [[nodiscard]] static Resume afterMove(double seconds, float rate, bool valid);
};

// The take with the trimmed path that is not trashed, with its shown title; otherwise "That take
// is not in the library." or, when its file is gone, "That take is not on disk. It was left in the
// library."
[[nodiscard]] std::variant<Opened, LibraryError> open(std::string_view path, const std::vector<LibraryTake>& takes,
    bool fileExists);

[[nodiscard]] bool beginsPlaying(const Opened& opened);

// Where the migration moved the take, else the trimmed path; none for a blank path.
[[nodiscard]] std::optional<std::string> recoveredPath(std::string_view path, const TakeLayout::Report& report);

} // namespace LibraryPlayback
} // namespace ostrel
