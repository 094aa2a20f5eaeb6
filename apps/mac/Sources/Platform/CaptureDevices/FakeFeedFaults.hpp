// The faults that the fake camera and microphone feeds inject, kept in one place so both stall,
// drop, lose their device and stop alike. An item reaches the sink only while the session runs;
// it is held while stalled (ending the stall delivers the held items in order) and lost while
// dropping, before start, after stop or after a loss.
//
// One recursive mutex is held while the sink or a failure handler runs, so that stop() returns
// only once no handler runs and a handler may still call back into its feed. Any thread.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace ostrel::detail {

template <class Item>
class FakeFeedFaults {
public:
    // Hands an item to the session's handler; true when the handler ran.
    using Sink = std::function<bool(Item&& item)>;

    explicit FakeFeedFaults(Sink sink)
        : m_sink(std::move(sink))
    {
    }

    [[nodiscard]] bool isStarted() const
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }

    [[nodiscard]] bool isStopped() const
    {
        std::lock_guard lock(m_mutex);
        return m_stopped;
    }

    // `make` builds the item only when it is to be delivered or held. True when the handler ran.
    template <class Make>
    bool deliver(Make&& make)
    {
        std::lock_guard lock(m_mutex);
        if (!m_started || m_stopped || m_lost)
            return false;
        if (m_drops > 0) {
            --m_drops;
            return false;
        }
        Item item = make();
        if (m_stalled) {
            m_held.push_back(std::move(item));
            return false;
        }
        return m_sink(std::move(item));
    }

    void setStalled(bool stalled)
    {
        std::lock_guard lock(m_mutex);
        m_stalled = stalled;
        while (!m_stalled && !m_held.empty() && !m_stopped && !m_lost) {
            Item item = std::move(m_held.front());
            m_held.pop_front();
            m_sink(std::move(item));
        }
    }

    // The next `count` items are lost; a negative count drops none.
    void dropNext(int count)
    {
        std::lock_guard lock(m_mutex);
        m_drops = std::max(0, count);
    }

    // Once, and not after stop: the held items go and `notify` runs under the mutex.
    template <class Notify>
    void lose(Notify&& notify)
    {
        std::lock_guard lock(m_mutex);
        if (m_lost || m_stopped)
            return;
        m_lost = true;
        m_held.clear();
        notify();
    }

    // A stopped feed never starts again.
    void start()
    {
        std::lock_guard lock(m_mutex);
        m_started = !m_stopped;
    }

    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_held.clear();
    }

private:
    const Sink m_sink;
    mutable std::recursive_mutex m_mutex;
    bool m_started = false;
    bool m_stopped = false;
    bool m_lost = false;
    bool m_stalled = false;
    int m_drops = 0;
    std::deque<Item> m_held;
};

} // namespace ostrel::detail
