// The screen preview of a studio window. It holds the window's compositor for its whole life and
// the studio revision counter that makes the studio views redraw, and the picture the preview
// shows. Main thread.
#pragma once

#include "Composite/Compositor.hpp"

#include <cstdint>
#include <memory>

namespace ostrel {

class DisplayPreview {
public:
    explicit DisplayPreview(std::shared_ptr<Compositor> compositor);

    [[nodiscard]] Compositor& compositor() const { return *m_compositor; }

    [[nodiscard]] std::int64_t studioRevision() const { return m_studioRevision; }
    // Raising the counter by 1 makes the studio views that follow it redraw.
    void raiseStudioRevision() { ++m_studioRevision; }

    // Shows a composed picture: its image, size and running count become the preview's.
    void show(const Compositor::PresentedDisplay& picture);
    [[nodiscard]] const std::shared_ptr<const Compositor::PreviewImage>& image() const { return m_image; }
    [[nodiscard]] std::int64_t frameCount() const { return m_frameCount; }
    [[nodiscard]] std::int64_t frameWidth() const { return m_frameWidth; }
    [[nodiscard]] std::int64_t frameHeight() const { return m_frameHeight; }

private:
    std::shared_ptr<Compositor> m_compositor;
    std::int64_t m_studioRevision = 0;
    std::shared_ptr<const Compositor::PreviewImage> m_image;
    std::int64_t m_frameCount = 0;
    std::int64_t m_frameWidth = 0;
    std::int64_t m_frameHeight = 0;
};

} // namespace ostrel
