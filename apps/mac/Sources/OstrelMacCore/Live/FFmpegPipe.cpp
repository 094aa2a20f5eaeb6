#include "Live/FFmpegPipe.hpp"

#include "Live/Publisher.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Log.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

namespace ostrel {

struct FFmpegPipe::Progress {
    std::mutex lock;
    std::function<void(std::string_view)> handler;
    std::string pending;

    void receive(std::string_view bytes)
    {
        std::lock_guard guard(lock);
        if (handler) {
            handler(bytes);
            return;
        }
        pending.append(bytes);
        if (pending.size() > pendingProgressLimit)
            pending.erase(0, pending.size() - pendingProgressLimit);
    }
};

// What ffmpeg says of the end the studio asked for: "Immediate exit requested" of every read and
// write the signal cut short, and its demuxer's "Read error at pos. …" of the input the studio
// closed (the encoder's picture stream, cut mid-element or mid-read).
static bool saysOfItsEnd(const std::string& line)
{
    return line.ends_with("Immediate exit requested") || line.find("] Read error at pos. ") != std::string::npos;
}

// The child's own error output, a line to the log each: it runs at "-loglevel error", so what it
// says is why it failed. Once the studio asked it to end, what it says of that end and the
// repeats of it are no failure. A line that never ends is cut at 4 KiB.
static std::function<void(std::string_view)> errorLines(std::shared_ptr<const std::atomic<bool>> ending)
{
    struct Lines {
        std::string pending;
        bool skipped = false;
    };
    auto lines = std::make_shared<Lines>();
    return [lines, ending = std::move(ending)](std::string_view bytes) {
        for (const char c : bytes) {
            if (c != '\n' && c != '\r' && lines->pending.size() < 4096) {
                lines->pending += c;
                continue;
            }
            const std::string line = std::exchange(lines->pending, {});
            if (line.empty())
                continue;
            const bool repeat = line.find("Last message repeated") != std::string::npos;
            if (*ending && (saysOfItsEnd(line) || (repeat && lines->skipped))) {
                lines->skipped = true;
                continue;
            }
            lines->skipped = false;
            Log::write("Live: ffmpeg said: " + Publisher::redact(line));
        }
    };
}

std::shared_ptr<FFmpegPipe> FFmpegPipe::start(const std::string& program, const std::vector<std::string>& arguments,
    OutputHandler onOutput)
{
    ignoreBrokenPipes();
    std::shared_ptr<FFmpegPipe> pipe(new FFmpegPipe());
    ProcessOptions options;
    options.program = program;
    options.arguments = arguments;
    options.pipeInput = true;
    options.inputPipeSize = inputPipeBytes;
    options.keptOutputBytes = 0;
    if (onOutput) {
        pipe->m_outputBegun->store(false);
        options.onOutput = [handler = std::move(onOutput), begun = pipe->m_outputBegun](std::string_view bytes) {
            if (bytes.empty())
                return;
            begun->store(true);
            handler(bytes);
        };
    }
    if (std::find(arguments.begin(), arguments.end(), "-progress") != arguments.end()) {
        pipe->m_progress = std::make_shared<Progress>();
        std::weak_ptr<Progress> weak = pipe->m_progress;
        options.onError = [weak](std::string_view bytes) {
            if (auto progress = weak.lock())
                progress->receive(bytes);
        };
        options.reportEndOfStream = true;
    } else {
        options.onError = errorLines(pipe->m_ending);
    }
    try {
        pipe->m_process = ChildProcess::launch(std::move(options));
    } catch (const std::system_error&) {
        return nullptr;
    }
    return pipe;
}

FFmpegPipe::~FFmpegPipe()
{
    if (!m_process)
        return;
    // Reaping waits for the child and joins its drain threads, which may be the very thread
    // releasing the last reference; so it happens on a thread of its own.
    std::thread([process = std::move(m_process)]() mutable {
        process->closeInput();
        if (!process->waitFor(std::chrono::seconds(2)))
            process->kill();
        process.reset();
    }).detach();
}

bool FFmpegPipe::write(std::string_view bytes)
{
    ignoreBrokenPipes();
    {
        std::lock_guard lock(m_lock);
        if (m_closed || !m_process->isRunning())
            return false;
        m_writing = true;
    }
    const bool written = m_process->writeInput(bytes);
    std::lock_guard lock(m_lock);
    m_writing = false;
    if (m_closed)
        m_process->closeInput();
    return written;
}

bool FFmpegPipe::isRunning()
{
    std::lock_guard lock(m_lock);
    return !m_closed && m_process->isRunning();
}

void FFmpegPipe::terminate()
{
    std::lock_guard lock(m_lock);
    m_closed = true;
    m_ending->store(true);
    m_process->terminate();
    // A write in flight still uses the descriptor; it closes the input itself when it returns.
    if (!m_writing)
        m_process->closeInput();
}

bool FFmpegPipe::outputBegun() const
{
    return *m_outputBegun;
}

void FFmpegPipe::observeProgress(std::function<void(std::string_view)> handler)
{
    if (!m_progress)
        return;
    std::lock_guard guard(m_progress->lock);
    m_progress->handler = std::move(handler);
    if (!m_progress->pending.empty()) {
        m_progress->handler(m_progress->pending);
        m_progress->pending.clear();
    }
}

std::shared_ptr<PublishPipe> Publisher::ffmpegPipe(const std::string& program, const std::vector<std::string>& arguments,
    OutputHandler onOutput)
{
    return FFmpegPipe::start(program, arguments, std::move(onOutput));
}

} // namespace ostrel
