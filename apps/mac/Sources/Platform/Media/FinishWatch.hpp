// The stall limit of a writer's finish: runs the finish's completion exactly once, either when the
// writer reports that it is done or when a progress count it reads has not moved for the limit.
// A writer that waits on a disk that stopped answering therefore still answers its caller, and the
// caller can tell the two apart (stalled()). Safe from any thread; the completion runs on the
// thread that calls done() or on the watch's own thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace ostrel {

class FinishWatch : public std::enable_shared_from_this<FinishWatch> {
public:
    // Starts watching at once; `progress` is read from the watch's thread.
    [[nodiscard]] static std::shared_ptr<FinishWatch> start(std::chrono::milliseconds stallLimit,
        std::function<std::uint64_t()> progress, std::function<void()> completion);

    // Runs the completion unless it ran already; the watch then ends.
    void done();
    [[nodiscard]] bool stalled() const { return m_stalled; }

    FinishWatch(std::function<std::uint64_t()> progress, std::function<void()> completion);

private:
    void watch(std::chrono::milliseconds stallLimit);
    void fire();

    const std::function<std::uint64_t()> m_progress;
    std::function<void()> m_completion;
    std::atomic<bool> m_fired = false;
    std::atomic<bool> m_stalled = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

} // namespace ostrel
