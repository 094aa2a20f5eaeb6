// The horizontal flip of a camera frame and the bubble anchor of a newly created display row.
// Pure; nothing fails; the compositor calls flip on its capture queues.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ostrel::CameraMirrorMath {

// A new buffer with every row's pixels in reverse order; none when a side is below 1 or the byte
// count is not width × height × 4. The input is not changed.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> flip(const std::vector<std::uint8_t>& bgra,
    std::int64_t width, std::int64_t height);

// (12/13, 12/13): the bubble position a new row of the bubble files receives.
[[nodiscard]] constexpr std::pair<double, double> defaultAnchor()
{
    return {12.0 / 13.0, 12.0 / 13.0};
}

} // namespace ostrel::CameraMirrorMath
