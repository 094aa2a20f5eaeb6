/*
 * Swaps a movie for something unreadable and puts the original bytes back on destruction, while a
 * separate watch thread can release a reader stuck on a planted pipe. The planter keeps both the
 * original and the planted bytes in memory, so it can restore the one and compare the place with
 * the other. The watch and its thread share one state block: a mutex and condition variable carry
 * the request to end, an atomic flag carries the result.
 */
#include "UnreadableMovie.hpp"

#include "TakeFixtures.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace ostrel::testing {

namespace {

// Zero means that the kind is not cut inside a leading index; the PlantedMovie constructor relies
// on that to decide whether to make such a cut.
std::size_t fastStartCut(UnreadableMovie kind)
{
    switch (kind) {
    case UnreadableMovie::fastStartCutAt64:
        return 64;
    case UnreadableMovie::fastStartCutAt200:
        return 200;
    case UnreadableMovie::fastStartCutAt400:
        return 400;
    default:
        return 0;
    }
}

} // namespace

std::string label(UnreadableMovie kind)
{
    switch (kind) {
    case UnreadableMovie::namedPipe:
        return "named pipe";
    case UnreadableMovie::linkToZero:
        return "link to /dev/zero";
    case UnreadableMovie::empty:
        return "0 bytes";
    case UnreadableMovie::cutInsideIndex:
        return "cut inside its index";
    case UnreadableMovie::fastStartCutAt64:
    case UnreadableMovie::fastStartCutAt200:
    case UnreadableMovie::fastStartCutAt400:
        return "index first, cut " + std::to_string(fastStartCut(kind)) + " bytes into it";
    case UnreadableMovie::cutInsideMedia:
        return "index first, cut inside its media";
    }
    return {};
}

bool isPlainFile(UnreadableMovie kind)
{
    return kind != UnreadableMovie::namedPipe && kind != UnreadableMovie::linkToZero;
}

std::string namedAs(UnreadableMovie kind, const fs::path& movie)
{
    const std::string named = movie.filename().string() + " in " + movie.parent_path().string();
    if (!isPlainFile(kind))
        return named + " is not a plain file and was left as it is";
    if (kind == UnreadableMovie::cutInsideMedia)
        return named + " is cut short and was left as it is";
    return named + " cannot be read as a movie and was left as it is";
}

// The original is read from m_movie, not from the moved-from parameter, which works because
// m_movie is declared, and so initialised, before m_original.
PlantedMovie::PlantedMovie(UnreadableMovie kind, fs::path movie)
    : m_kind(kind), m_movie(std::move(movie)), m_original(readText(m_movie))
{
    // Both fast start cuts are made from the movie's path, so they have to come before the file is
    // removed below.
    if (fastStartCut(kind) > 0)
        m_planted = cutInsideFastStartIndex(m_movie, fastStartCut(kind));
    if (kind == UnreadableMovie::cutInsideMedia)
        m_planted = cutInsideFastStartMedia(m_movie);
    // mkfifo and create_symlink both fail when the name is already taken.
    fs::remove(m_movie);
    switch (kind) {
    case UnreadableMovie::namedPipe:
        EXPECT_EQ(::mkfifo(m_movie.c_str(), 0600), 0) << m_movie << ": " << std::strerror(errno);
        break;
    case UnreadableMovie::linkToZero:
        fs::create_symlink("/dev/zero", m_movie);
        break;
    case UnreadableMovie::empty:
        writeText(m_movie, "");
        break;
    case UnreadableMovie::cutInsideIndex:
        m_planted = cutInsideIndex(m_original);
        EXPECT_LT(m_planted.size(), m_original.size()) << "the movie has an index to cut";
        writeText(m_movie, m_planted);
        break;
    case UnreadableMovie::fastStartCutAt64:
    case UnreadableMovie::fastStartCutAt200:
    case UnreadableMovie::fastStartCutAt400:
    case UnreadableMovie::cutInsideMedia:
        writeText(m_movie, m_planted);
        break;
    }
}

PlantedMovie::~PlantedMovie()
{
    // Whatever was planted goes first: writing straight to the path would follow the link into
    // /dev/zero, or block on a pipe that has no reader. The error_code overload keeps remove from
    // throwing out of a destructor.
    std::error_code error;
    fs::remove(m_movie, error);
    writeText(m_movie, m_original);
}

bool PlantedMovie::standsAsPlanted() const
{
    std::error_code error;
    // symlink_status looks at the entry itself, where status would follow the link and report a
    // character device. The type is compared before any bytes are read, so a pipe or an endless
    // device in the place of a planted file is not read.
    const fs::file_type type = fs::symlink_status(m_movie, error).type();
    switch (m_kind) {
    case UnreadableMovie::namedPipe:
        return type == fs::file_type::fifo;
    case UnreadableMovie::linkToZero:
        return type == fs::file_type::symlink && fs::read_symlink(m_movie, error) == "/dev/zero";
    case UnreadableMovie::empty:
    case UnreadableMovie::cutInsideIndex:
    case UnreadableMovie::fastStartCutAt64:
    case UnreadableMovie::fastStartCutAt200:
    case UnreadableMovie::fastStartCutAt400:
    case UnreadableMovie::cutInsideMedia:
        return type == fs::file_type::regular && readText(m_movie) == m_planted;
    }
    return false;
}

// `ending` is guarded by the mutex; `freed` is atomic because PipeWatch::freed() reads it without
// the lock.
struct PipeWatch::State {
    std::mutex mutex;
    std::condition_variable ended;
    bool ending = false;
    std::atomic<bool> freed = false;
    std::thread thread;
};

PipeWatch::PipeWatch(fs::path movie, int seconds) : m_state(std::make_shared<State>())
{
    // The thread holds its own reference to the state and keeps the mutex locked except while it
    // waits on `ended`.
    m_state->thread = std::thread([state = m_state, movie = std::move(movie), seconds] {
        std::unique_lock lock(state->mutex);
        // wait_for returns the predicate's value: true means the watch was destroyed before the
        // time ran out, and the pipe is then left untouched.
        if (state->ended.wait_for(lock, std::chrono::seconds(seconds), [&] { return state->ending; }))
            return;
        // A reader blocked in open() for reading goes on once a writer opens; closing at once
        // gives it the end of the file. A reader that opens again is freed again.
        do {
            struct stat info {};
            // Looked at afresh each round, since the original may be back by now: opening a
            // regular file for writing would succeed and be counted as a freed reader.
            if (::lstat(movie.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode))
                return;
            // With O_NONBLOCK, opening a pipe for writing fails with ENXIO unless a reader is
            // there, so a valid descriptor is the proof that one was.
            if (const int writer = ::open(movie.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0) {
                state->freed = true;
                ::close(writer);
            }
        } while (!state->ended.wait_for(lock, std::chrono::milliseconds(100), [&] { return state->ending; }));
    });
}

PipeWatch::~PipeWatch()
{
    {
        // Setting the flag under the mutex means the thread cannot miss the wake between testing
        // the predicate and going to sleep. The lock has to be gone before join, because the
        // thread needs the mutex to return from its wait.
        std::lock_guard lock(m_state->mutex);
        m_state->ending = true;
    }
    m_state->ended.notify_all();
    m_state->thread.join();
}

bool PipeWatch::freed() const
{
    return m_state->freed;
}

} // namespace ostrel::testing
