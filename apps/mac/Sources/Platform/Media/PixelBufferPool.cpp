/*
 * Hands out buffers of one layout and takes them back through the deleter on each PixelBufferRef,
 * which parks the buffer in a spare list that makeBuffer() tries before it allocates. The deleter
 * reaches the shared state through a weak pointer, so a buffer that outlives the pool is freed
 * instead. One mutex guards the count and the list.
 */
#include "Platform/Media/PixelBufferPool.hpp"

#include <mutex>
#include <vector>

namespace ostrel {

struct PixelBufferPool::State {
    PixelLayout layout;
    bool shareable = false;
    mutable std::mutex mutex;
    // Buffers out with callers; the spare ones are not counted.
    int live = 0;
    std::vector<std::unique_ptr<PixelBuffer>> spare;
};

PixelBufferPool::PixelBufferPool(std::shared_ptr<State> state) : m_state(std::move(state)) {}

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(PixelFormat format, int width, int height, bool shareable)
{
    auto layout = PixelLayout::of(format, width, height);
    if (!layout)
        return nullptr;
    auto state = std::make_shared<State>();
    state->layout = *layout;
    state->shareable = shareable;
    return std::make_shared<PixelBufferPool>(std::move(state));
}

PixelBufferRef PixelBufferPool::makeBuffer(int allocationThreshold)
{
    std::unique_ptr<PixelBuffer> buffer;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->live >= allocationThreshold)
            return nullptr;
        if (!m_state->spare.empty()) {
            buffer = std::move(m_state->spare.back());
            m_state->spare.pop_back();
        }
        // Counted before the unlocked allocation, so two callers cannot both take the last place
        // under the threshold; a failed allocation gives it back.
        ++m_state->live;
    }
    if (!buffer)
        buffer = PixelBuffer::allocate(m_state->layout, m_state->shareable);
    std::weak_ptr<State> home = m_state;
    if (!buffer) {
        std::lock_guard lock(m_state->mutex);
        --m_state->live;
        return nullptr;
    }
    return PixelBufferRef(buffer.release(), [home](PixelBuffer* returned) {
        std::unique_ptr<PixelBuffer> owned(returned);
        if (auto state = home.lock()) {
            std::lock_guard lock(state->mutex);
            --state->live;
            state->spare.push_back(std::move(owned));
        }
    });
}

} // namespace ostrel
