// Take movies that cannot be played, put where a take's movie was, for tests that prove a page
// names them without waiting on them: a named pipe no one writes to, a link to the endless
// /dev/zero, a file of 0 bytes, a movie cut inside its index, one with its index first (fast
// start) cut inside it: 64, 200 and 400 bytes in, where the cut leaves no track, a track of data,
// and a track of no codec, and one with its index first cut halfway through its media, as a copy
// that stopped leaves it. A watch frees a reader that hangs in open() on the pipe (by opening its
// other end), so a test on a tree that waits there fails instead of hanging.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace ostrel::testing {

enum class UnreadableMovie {
    namedPipe,
    linkToZero,
    empty,
    cutInsideIndex,
    fastStartCutAt64,
    fastStartCutAt200,
    fastStartCutAt400,
    cutInsideMedia,
};

inline constexpr UnreadableMovie unreadableMovies[] = {UnreadableMovie::namedPipe, UnreadableMovie::linkToZero,
    UnreadableMovie::empty, UnreadableMovie::cutInsideIndex, UnreadableMovie::fastStartCutAt64,
    UnreadableMovie::fastStartCutAt200, UnreadableMovie::fastStartCutAt400, UnreadableMovie::cutInsideMedia};

[[nodiscard]] std::string label(UnreadableMovie kind);

// Whether `kind` is a plain file, which the studio names as a movie that cannot be read (the others
// it names as no plain file).
[[nodiscard]] bool isPlainFile(UnreadableMovie kind);

// The sentence the studio names `kind` with when it stands at `movie`.
[[nodiscard]] std::string namedAs(UnreadableMovie kind, const std::filesystem::path& movie);

// Puts `kind` at `movie` in place of the movie there (whose bytes the cut one keeps a part of), and
// puts the movie back when it goes.
class PlantedMovie {
public:
    PlantedMovie(UnreadableMovie kind, std::filesystem::path movie);
    ~PlantedMovie();
    PlantedMovie(const PlantedMovie&) = delete;
    PlantedMovie& operator=(const PlantedMovie&) = delete;

    // Whether the movie's place still holds what was planted, as it was planted.
    [[nodiscard]] bool standsAsPlanted() const;

private:
    UnreadableMovie m_kind;
    std::filesystem::path m_movie;
    std::string m_original;
    std::string m_planted; // the bytes of a planted file
};

// While it lives, a reader that hangs on the pipe at `movie` for `seconds` is freed; `freed()`
// then says so.
class PipeWatch {
public:
    PipeWatch(std::filesystem::path movie, int seconds = 10);
    ~PipeWatch();
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;
    [[nodiscard]] bool freed() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace ostrel::testing
