// Scripted stand-ins for ffmpeg children: a pipe that records what it was given, can fail its
// writes from a chosen one on, and can hand progress bytes to its observer.
#pragma once

#include "Live/PublishPipe.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::fakes {

class ScriptedPipe final : public ForwarderProgressPipe {
public:
    // With 0 no write fails; with 1 the first one does, and with 3 two succeed before the failure.
    explicit ScriptedPipe(int failFromWrite = 0) : m_failFrom(failFromWrite) {}

    bool write(std::string_view bytes) override
    {
        std::lock_guard lock(m_mutex);
        // Writes after the end are refused without being counted.
        if (!m_running)
            return false;
        ++m_writes;
        if (m_failFrom > 0 && m_writes >= m_failFrom) {
            // A failing write also ends the pipe, and its bytes are not recorded.
            m_running = false;
            return false;
        }
        m_written.emplace_back(bytes);
        return true;
    }
    bool isRunning() override
    {
        std::lock_guard lock(m_mutex);
        return m_running;
    }
    void terminate() override
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        // Only this path sets the flag, which lets a test tell a requested stop from exit().
        m_terminated = true;
    }
    void observeProgress(std::function<void(std::string_view)> handler) override
    {
        std::lock_guard lock(m_mutex);
        m_progress = std::move(handler);
    }

    void progress(std::string_view bytes)
    {
        // The handler is copied under the lock and called outside it, so it may call back into the
        // pipe without deadlocking on the mutex.
        std::function<void(std::string_view)> handler;
        {
            std::lock_guard lock(m_mutex);
            handler = m_progress;
        }
        if (handler)
            handler(bytes);
    }
    // Plays a child that ends by itself: isRunning turns false while terminated stays as it was.
    void exit()
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
    }
    std::vector<std::string> written() const
    {
        std::lock_guard lock(m_mutex);
        return m_written;
    }
    bool terminated() const
    {
        std::lock_guard lock(m_mutex);
        return m_terminated;
    }

private:
    mutable std::mutex m_mutex;
    int m_failFrom = 0;
    // Counts the attempts made while running, including the one that fails.
    int m_writes = 0;
    bool m_running = true;
    bool m_terminated = false;
    std::vector<std::string> m_written;
    std::function<void(std::string_view)> m_progress;
};

} // namespace ostrel::fakes
