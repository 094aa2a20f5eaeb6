// Measures how long a window is held from answering: _NET_WM_PING, which a Qt window answers from
// the event loop that also draws it and takes its keys, sent to it without a pause on a thread of
// its own. For the tests of the built studio on the tests' X server.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

namespace ostrel::testing {

// How long a window takes to answer a _NET_WM_PING, which the studio's toolkit answers from the
// event loop that also draws the window and takes its keys; none within `limit`.
std::optional<std::int64_t> pingAnswerMs(std::uint32_t window, std::chrono::milliseconds limit);

// Pings a window without a pause from its making until `stop`, which gives the longest wait for an
// answer: how long the window was held meanwhile (a ping still out counts up to the stop).
class WindowHold {
public:
    explicit WindowHold(std::uint32_t window)
        : m_pinger([this, window] {
            while (m_pinging) {
                m_outSinceMs = sinceStart();
                const auto answer = pingAnswerMs(window, std::chrono::seconds(3));
                if (!m_pinging)
                    return;
                m_outSinceMs = -1;
                m_longestMs = std::max<std::int64_t>(m_longestMs, answer.value_or(3000));
            }
        })
    {
    }
    ~WindowHold() { (void)stop(); }
    WindowHold(const WindowHold&) = delete;
    WindowHold& operator=(const WindowHold&) = delete;

    std::int64_t stop()
    {
        if (m_pinger.joinable()) {
            m_pinging = false;
            if (const std::int64_t out = m_outSinceMs; out >= 0)
                m_longestMs = std::max<std::int64_t>(m_longestMs, sinceStart() - out);
            m_pinger.join();
        }
        return m_longestMs;
    }

private:
    [[nodiscard]] std::int64_t sinceStart() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
    }

    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::atomic<bool> m_pinging = true;
    std::atomic<std::int64_t> m_longestMs = 0;
    std::atomic<std::int64_t> m_outSinceMs = -1;
    std::thread m_pinger;
};

} // namespace ostrel::testing
