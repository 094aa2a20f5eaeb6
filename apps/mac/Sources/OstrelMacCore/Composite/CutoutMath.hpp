// The arithmetic of the person cutout that other areas share. Pure; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ostrel::CutoutMath {

// "#RRGGBB" or "RRGGBB" (either case, trimmed) as red, green and blue; white for anything else.
[[nodiscard]] std::array<std::uint8_t, 3> outlineRGB(std::string_view text);

} // namespace ostrel::CutoutMath
