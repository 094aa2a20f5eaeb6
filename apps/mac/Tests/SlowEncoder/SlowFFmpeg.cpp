// ostrel-slow-ffmpeg: an ffmpeg slower than real time on purpose, on any machine. Point the
// studio's FFMPEG_PATH at it. Run as the live program encoder (its pictures on standard input,
// "-i -"), it runs the real ffmpeg with the same arguments and passes its standard input on at no
// more than OSTREL_SLOW_FFMPEG_PICTURES pictures a second (default 20), one picture being one
// cluster of the studio's picture stream. When OSTREL_SLOW_FFMPEG_CONTROL names a file, its number,
// read again every second, is the rate from then on (0: no limit). Every other run is the real
// ffmpeg itself. The real one is OSTREL_REAL_FFMPEG, else /usr/bin/ffmpeg.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

pid_t child = -1;

void forwardSignal(int signal)
{
    if (child > 0)
        ::kill(child, signal);
}

std::string environment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

class Throttle {
public:
    Throttle() : m_rate(std::atof(environment("OSTREL_SLOW_FFMPEG_PICTURES", "20").c_str())), m_control(environment("OSTREL_SLOW_FFMPEG_CONTROL", "")) {}

    // Waits until the next picture may pass.
    void picture()
    {
        const auto now = Clock::now();
        if (!m_control.empty() && now - m_readAt >= std::chrono::seconds(1)) {
            m_readAt = now;
            std::ifstream file(m_control);
            double rate = 0;
            if (file >> rate)
                m_rate = rate;
        }
        if (m_rate <= 0) {
            m_next = now;
            return;
        }
        m_next = std::max(m_next, now);
        std::this_thread::sleep_until(m_next);
        m_next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / m_rate));
    }

private:
    double m_rate;
    std::string m_control;
    Clock::time_point m_readAt {};
    Clock::time_point m_next = Clock::now();
};

class Forwarder {
public:
    explicit Forwarder(int output) : m_output(output) {}

    bool read(std::size_t count, std::string& into)
    {
        into.resize(count);
        std::size_t done = 0;
        while (done < count) {
            const ssize_t got = ::read(STDIN_FILENO, into.data() + done, count - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += std::size_t(got);
        }
        return true;
    }
    bool write(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t put = ::write(m_output, bytes.data() + done, bytes.size() - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += std::size_t(put);
        }
        return true;
    }
    // Passes `count` bytes on in pieces.
    bool pass(std::uint64_t count)
    {
        std::string piece;
        while (count > 0) {
            const auto size = std::size_t(std::min<std::uint64_t>(count, 1 << 20));
            if (!read(size, piece) || !write(piece))
                return false;
            count -= size;
        }
        return true;
    }
    // Passes one EBML number on and reads it: an ID with its length marker kept, or a size
    // without it (`unknown` when all its bits are set); false at the end.
    bool number(bool keepMarker, std::uint64_t& value, bool& unknown)
    {
        std::string first;
        if (!read(1, first) || !write(first))
            return false;
        const auto lead = std::uint8_t(first[0]);
        int length = 1;
        while (length <= 8 && !(lead & (0x80 >> (length - 1))))
            ++length;
        if (length > 8)
            return false;
        std::string rest;
        if (!read(std::size_t(length - 1), rest) || !write(rest))
            return false;
        value = keepMarker ? lead : (lead & (0xFF >> length));
        bool allOnes = value == std::uint64_t(0xFF >> length);
        for (const char byte : rest) {
            value = (value << 8) | std::uint8_t(byte);
            allOnes = allOnes && std::uint8_t(byte) == 0xFF;
        }
        unknown = !keepMarker && allOnes;
        return true;
    }

private:
    int m_output;
};

constexpr std::uint64_t segmentID = 0x18538067;
constexpr std::uint64_t clusterID = 0x1F43B675;

// Passes the stream on element by element, entering the segment, and holds each cluster back
// until the throttle lets it pass.
void passPictures(int output)
{
    Forwarder forward(output);
    Throttle throttle;
    for (;;) {
        std::uint64_t id = 0, size = 0;
        bool unknown = false;
        if (!forward.number(true, id, unknown))
            return;
        if (id == clusterID)
            throttle.picture();
        if (!forward.number(false, size, unknown))
            return;
        if (id == segmentID && unknown)
            continue; // its children follow
        if (unknown || !forward.pass(size))
            return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string real = environment("OSTREL_REAL_FFMPEG", "/usr/bin/ffmpeg");
    std::vector<char*> arguments {const_cast<char*>(real.c_str())};
    bool pictures = false;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(argv[i]);
        pictures = pictures || (std::string(argv[i]) == "-i" && i + 1 < argc && std::string(argv[i + 1]) == "-");
    }
    arguments.push_back(nullptr);
    if (!pictures) {
        ::execv(real.c_str(), arguments.data());
        std::perror(real.c_str());
        return 127;
    }
    int input[2];
    if (::pipe(input) != 0)
        return 127;
    child = ::fork();
    if (child < 0)
        return 127;
    if (child == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::close(input[0]);
        ::close(input[1]);
        ::execv(real.c_str(), arguments.data());
        std::perror(real.c_str());
        ::_exit(127);
    }
    ::close(input[0]);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTERM, forwardSignal);
    std::signal(SIGINT, forwardSignal);
    std::signal(SIGHUP, forwardSignal);
    passPictures(input[1]);
    ::close(input[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        ::raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
