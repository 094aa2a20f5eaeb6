// The pixel size of a program frame. Frames made by OutputSizeMath have both sides even and at
// least 2.
#pragma once

#include <cstdint>

namespace ostrel {

struct OutputFrame {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const OutputFrame&) const = default;
};

} // namespace ostrel
