/*
 * Scales a frame size down to a maximum edge and then rounds each side down to an even number,
 * with 2 as the least.
 */
#include "Capture/PreviewFit.hpp"

#include <algorithm>

namespace ostrel {

namespace {

std::int64_t evenSide(std::int64_t side)
{
    return side < 4 ? 2 : side & ~std::int64_t {1};
}

} // namespace

OutputFrame PreviewFit::size(std::int64_t width, std::int64_t height, std::int64_t maxEdge)
{
    std::int64_t w = std::max<std::int64_t>(width, 1);
    std::int64_t h = std::max<std::int64_t>(height, 1);
    const std::int64_t edge = std::max<std::int64_t>(maxEdge, 2);
    if (std::max(w, h) > edge) {
        if (w >= h) {
            // Multiplying before dividing keeps the precision: 1000 × 333 at edge 500 gives 166,
            // not 0.
            h = std::max<std::int64_t>(h * edge / w, 1);
            w = edge;
        } else {
            w = std::max<std::int64_t>(w * edge / h, 1);
            h = edge;
        }
    }
    return {evenSide(w), evenSide(h)};
}

} // namespace ostrel
