// Equality of preview pictures, for the views that show the studio's preview: a still screen gives
// the same picture again under a new frame number, and a view draws nothing new for it.
#pragma once

#include "Composite/Compositor.hpp"

namespace ostrel::PreviewPictures {

// Whether the two pictures show the same pixels.
[[nodiscard]] inline bool same(const Compositor::PreviewImage& a, const Compositor::PreviewImage& b)
{
    return a.width == b.width && a.height == b.height && a.bgra == b.bgra;
}

} // namespace ostrel::PreviewPictures
