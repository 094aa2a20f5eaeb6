// A pool of pixel buffers of one format and size. Buffers return to the pool when their last
// reference goes and are handed out again with whatever pixels the previous user left. The pool
// may be destroyed while its buffers are still held; they are then simply freed.
//
// Safe from any thread.
#pragma once

#include "Platform/Media/PixelBuffer.hpp"

#include <memory>

namespace ostrel {

class PixelBufferPool {
public:
    // Null when the format or the size has no layout (see PixelLayout::of).
    [[nodiscard]] static std::shared_ptr<PixelBufferPool> create(PixelFormat format, int width, int height, bool shareable);

    // A buffer, or null when `allocationThreshold` buffers of this pool are alive or memory fails.
    [[nodiscard]] PixelBufferRef makeBuffer(int allocationThreshold);

    struct State;
    explicit PixelBufferPool(std::shared_ptr<State> state);

private:
    std::shared_ptr<State> m_state;
};

} // namespace ostrel
