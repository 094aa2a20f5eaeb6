#include "Capture/DisplayPreview.hpp"

#include "Composite/Compositor.hpp"

#include <cassert>

namespace ostrel {

DisplayPreview::DisplayPreview(std::shared_ptr<Compositor> compositor) : m_compositor(std::move(compositor))
{
    assert(m_compositor && "a preview needs its compositor");
}

void DisplayPreview::show(const Compositor::PresentedDisplay& picture)
{
    m_image = picture.image;
    m_frameCount = picture.frames;
    m_frameWidth = picture.width;
    m_frameHeight = picture.height;
}

} // namespace ostrel
