// One active display, or the captured window's area, at the time of a pointer sample: origin and
// size in global points, and its size in pixels.
#pragma once

#include <cstdint>

namespace ostrel {

struct ClickDisplay {
    std::uint32_t id = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t pixelWidth = 0;
    std::uint32_t pixelHeight = 0;
    bool operator==(const ClickDisplay&) const = default;
};

} // namespace ostrel
