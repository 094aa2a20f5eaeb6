// The latest-frame coalescer of the screen preview: at most one frame waits to be drawn, a newer
// one replaces it, and one drain at a time hands it to the handler that was current when it was
// pushed. Installing a handler drops what waits and stamps a new generation, so a frame pushed
// for an earlier handler is never delivered. Any thread; the handler runs outside the lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace ostrel {

template<typename Value>
struct StampedDraw {
    Value value;
    std::uint64_t generation = 0;
    std::function<void(const Value&)> deliver;
};

template<typename Value>
struct FrameCoalescer {
    std::optional<Value> latest;
    bool draining = false; // a drain is scheduled or running
};

template<typename Value>
class PreviewDrawQueue {
public:
    using Handler = std::function<void(const Value&)>;

    void setHandler(Handler handler)
    {
        const std::lock_guard lock(m_gate);
        ++m_generation;
        m_handler = std::move(handler);
        m_frames = {};
    }

    // False, keeping nothing, without a handler. Otherwise the value waits in place of any older
    // one, and true means the caller must schedule a drain (none was under way).
    bool push(Value value)
    {
        const std::lock_guard lock(m_gate);
        if (!m_handler)
            return false;
        m_frames.latest = StampedDraw<Value> {std::move(value), m_generation, m_handler};
        const bool wasDraining = m_frames.draining;
        m_frames.draining = true;
        return !wasDraining;
    }

    // The waiting item, taken; none ends the drain.
    std::optional<StampedDraw<Value>> take()
    {
        const std::lock_guard lock(m_gate);
        std::optional<StampedDraw<Value>> item = std::move(m_frames.latest);
        m_frames.latest.reset();
        if (!item)
            m_frames.draining = false;
        return item;
    }

    [[nodiscard]] bool isCurrent(std::uint64_t generation) const
    {
        const std::lock_guard lock(m_gate);
        return generation == m_generation;
    }

    // Drops the waiting item and ends any drain.
    void clear()
    {
        const std::lock_guard lock(m_gate);
        m_frames = {};
    }

private:
    mutable std::mutex m_gate;
    FrameCoalescer<StampedDraw<Value>> m_frames;
    std::uint64_t m_generation = 0;
    Handler m_handler;
};

} // namespace ostrel
