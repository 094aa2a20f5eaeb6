// Pictures the tests hand to the compositor: one grey level over the whole frame, opaque.
#pragma once

#include "Platform/Media/PixelBuffer.hpp"

#include <cstdint>

namespace ostrel::testing {

// A BGRA picture of `width` × `height` whose colour bytes are all `value`, alpha 255.
[[nodiscard]] PixelBufferRef greyPicture(int width, int height, std::uint8_t value);

} // namespace ostrel::testing
