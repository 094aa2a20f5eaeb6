#include "Capture/DisplayPreview.hpp"

#include "Composite/Compositor.hpp"

#include <cassert>

namespace ostrel {

DisplayPreview::DisplayPreview(std::shared_ptr<Compositor> compositor) : m_compositor(std::move(compositor))
{
    assert(m_compositor && "a preview needs its compositor");
}

} // namespace ostrel
