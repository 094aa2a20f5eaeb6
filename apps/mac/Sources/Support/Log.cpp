#include "Support/Log.hpp"

#include "Support/HeldFolder.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::Log {

namespace {

namespace fs = std::filesystem;

struct State {
    std::mutex mutex;
    Redactor redactor;
    int fd = -1;
    fs::path file;
    std::uintmax_t limit = defaultFileLimit;
    std::uintmax_t size = 0;
};

// Never destroyed, so a line written while the program's statics are torn down still has a log.
State& state()
{
    static State* const shared = new State();
    return *shared;
}

void writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string timestamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts {};
    ::gmtime_r(&seconds, &parts);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", parts.tm_year + 1900, parts.tm_mon + 1,
        parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
}

std::string lineFor(std::string_view text, const Redactor& redactor)
{
    std::string body = redactor ? redactor(text) : std::string(text);
    for (char& c : body) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return timestamp() + " " + program_invocation_short_name + ": " + body + "\n";
}

fs::path older(const fs::path& file, int generation)
{
    fs::path name = file;
    name += "." + std::to_string(generation);
    return name;
}

// The file opened for appending, owner-only; -1 with errno set when that is not possible.
int openOwnerOnly(const fs::path& file, std::uintmax_t& size)
{
    const fs::path folder = file.parent_path();
    // A log in the data folder that went away waits for it rather than make it again.
    if (HeldFolder::lostAt(folder)) {
        errno = ENOENT;
        return -1;
    }
    if (!folder.empty()) {
        std::error_code ignored;
        fs::create_directories(folder.parent_path(), ignored);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return -1;
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || ((status.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0)) {
        const int error = S_ISREG(status.st_mode) ? errno : EINVAL;
        ::close(fd);
        errno = error;
        return -1;
    }
    size = static_cast<std::uintmax_t>(status.st_size);
    return fd;
}

void closeUnlocked(State& log)
{
    if (log.fd >= 0)
        ::close(log.fd);
    log.fd = -1;
    log.size = 0;
}

// Moves a full file aside before a line that would take it past its limit. The log stays on
// standard error alone (saying why there) when the new file cannot be started.
void rotateIfFull(State& log, std::size_t coming)
{
    if (log.fd < 0 || log.size == 0 || log.size + coming <= log.limit)
        return;
    closeUnlocked(log);
    std::error_code moved;
    if (fs::exists(older(log.file, 1), moved))
        fs::rename(older(log.file, 1), older(log.file, 2), moved);
    if (!moved)
        fs::rename(log.file, older(log.file, 1), moved);
    if (!moved)
        log.fd = openOwnerOnly(log.file, log.size);
    if (log.fd < 0) {
        const std::string reason = (moved ? moved : std::error_code(errno, std::generic_category())).message();
        writeAll(STDERR_FILENO, lineFor("could not start a new log file " + log.file.string() + ": " + reason, {}));
    }
}

} // namespace

void write(std::string_view text)
{
    try {
        State& log = state();
        const std::scoped_lock lock(log.mutex);
        const std::string line = lineFor(text, log.redactor);
        writeAll(STDERR_FILENO, line);
        rotateIfFull(log, line.size());
        if (log.fd < 0)
            return;
        writeAll(log.fd, line);
        log.size += line.size();
    } catch (...) {
        // Out of memory or a redactor that failed: the line is dropped rather than fail the step
        // that only wanted to tell of something.
    }
}

void failure(std::string_view what, const std::exception& error)
{
    try {
        write(std::string(what) + ": " + error.what());
    } catch (...) {
        // Out of memory, as in write(): the line is dropped.
    }
}

bool openFile(const std::filesystem::path& file, std::uintmax_t limit)
{
    State& log = state();
    int problem = 0;
    {
        const std::scoped_lock lock(log.mutex);
        closeUnlocked(log);
        log.file = file;
        log.limit = limit;
        log.fd = openOwnerOnly(file, log.size);
        if (log.fd >= 0)
            return true;
        problem = errno;
    }
    write("could not open the log file " + file.string() + ": " + std::error_code(problem, std::generic_category()).message());
    return false;
}

void closeFile()
{
    State& log = state();
    const std::scoped_lock lock(log.mutex);
    closeUnlocked(log);
}

void setRedactor(Redactor redactor)
{
    State& log = state();
    const std::scoped_lock lock(log.mutex);
    log.redactor = std::move(redactor);
}

} // namespace ostrel::Log
