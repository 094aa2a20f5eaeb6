// The screen preview of a studio window. It holds the window's compositor for its whole life and
// the studio revision counter that makes the studio views redraw. Main thread.
#pragma once

#include <cstdint>
#include <memory>

namespace ostrel {

class Compositor;

class DisplayPreview {
public:
    explicit DisplayPreview(std::shared_ptr<Compositor> compositor);

    [[nodiscard]] Compositor& compositor() const { return *m_compositor; }

    [[nodiscard]] std::int64_t studioRevision() const { return m_studioRevision; }
    // Raising the counter by 1 makes the studio views that follow it redraw.
    void raiseStudioRevision() { ++m_studioRevision; }

private:
    std::shared_ptr<Compositor> m_compositor;
    std::int64_t m_studioRevision = 0;
};

} // namespace ostrel
