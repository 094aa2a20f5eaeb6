// The cancellation token of one speech-model download: a stop flag, and the request running now,
// which cancel() stops at once. A download tests the flag between its steps and registers each
// request with attach(); a request attached after a cancel is cancelled on the spot, so a cancel
// that falls between two requests is not lost. Nothing throws; any thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace ostrel {

class ParakeetTransfer {
public:
    // One running request's switch, read by the request's own progress callback.
    class Task {
    public:
        void cancel() { m_cancelled = true; }
        [[nodiscard]] bool isCancelled() const { return m_cancelled; }

    private:
        std::atomic<bool> m_cancelled {false};
    };

    // Clears the stop flag and forgets the task, for a new download.
    void reset();
    // Sets the stop flag and cancels the registered task (after the lock is released).
    void cancel();
    // Registers the running request; cancels it at once when a stop was already asked for.
    void attach(const std::shared_ptr<Task>& task);
    // Forgets the task when it is the registered one; another task stays registered.
    void detach(const std::shared_ptr<Task>& task);
    [[nodiscard]] bool isCancelled() const;

private:
    mutable std::mutex m_lock;
    bool m_stopped = false;
    std::shared_ptr<Task> m_task;
};

} // namespace ostrel
