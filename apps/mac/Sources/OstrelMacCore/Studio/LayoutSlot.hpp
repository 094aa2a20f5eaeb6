// A rectangle on the program canvas in whole pixels, origin top left, y growing downwards.
#pragma once

#include <cstdint>

namespace ostrel {

struct LayoutSlot {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const LayoutSlot&) const = default;
};

} // namespace ostrel
