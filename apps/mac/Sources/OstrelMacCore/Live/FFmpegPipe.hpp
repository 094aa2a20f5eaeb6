// The process-backed PublishPipe: one ffmpeg child started through the studio's launcher, its
// standard input raised to a large pipe for raw frames, its standard output optionally handed to
// a handler (the encoder's FLV stream), and, when its arguments ask for "-progress", its standard
// error kept for observeProgress (at most 64 KiB before a handler is set); otherwise its standard
// error (errors only, at "-loglevel error") goes to the studio's log a line at a time, except what
// the child says of the ending terminate() asked for ("Immediate exit requested", and a demuxer's
// "Read error at pos. …" at the input it closed), which is no error.
//
// A child still running when the pipe is released is ended and reaped on a reaper thread, so no
// zombie is left. Any thread.
#pragma once

#include "Live/PublishPipe.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel {

class ChildProcess;

class FFmpegPipe final : public ForwarderProgressPipe {
public:
    using OutputHandler = std::function<void(std::string_view)>;

    // None when the program cannot be started.
    [[nodiscard]] static std::shared_ptr<FFmpegPipe> start(const std::string& program,
        const std::vector<std::string>& arguments, OutputHandler onOutput = {});
    ~FFmpegPipe() override;

    bool write(std::string_view bytes) override;
    bool isRunning() override;
    void terminate() override;
    void observeProgress(std::function<void(std::string_view)> handler) override;
    // True once the output handler had its first bytes; true from the start without a handler.
    [[nodiscard]] bool outputBegun() const override;

    static constexpr std::size_t pendingProgressLimit = 65536;
    static constexpr int inputPipeBytes = 1 << 20;

    struct Progress;

private:
    FFmpegPipe() = default;

    std::unique_ptr<ChildProcess> m_process;
    std::mutex m_lock;
    bool m_closed = false;
    bool m_writing = false;
    std::shared_ptr<Progress> m_progress;
    // Shared with the child's drain threads, which may outlive the pipe.
    std::shared_ptr<std::atomic<bool>> m_ending = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> m_outputBegun = std::make_shared<std::atomic<bool>>(true);
};

} // namespace ostrel
