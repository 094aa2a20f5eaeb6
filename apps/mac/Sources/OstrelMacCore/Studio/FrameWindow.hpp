// A window of source pixels, origin top left.
#pragma once

#include <cstdint>

namespace ostrel {

struct FrameWindow {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const FrameWindow&) const = default;
};

} // namespace ostrel
