// The size a program frame is recorded at: the source size fitted within a long edge, never
// enlarged, both sides even and at least 2. Pure; any thread.
#pragma once

#include <cstdint>

namespace ostrel {

struct OutputFrame {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const OutputFrame&) const = default;
};

namespace OutputSizeMath {

// Each value counts as at least 2; a size within the long edge only drops odd last pixels.
[[nodiscard]] OutputFrame fit(std::int64_t width, std::int64_t height, std::int64_t longEdge);

} // namespace OutputSizeMath
} // namespace ostrel
