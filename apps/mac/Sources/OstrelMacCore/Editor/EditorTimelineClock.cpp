/*
 * Turns milliseconds into clock text, rounding to tenths before splitting off the minutes so that
 * a carry reaches them.
 */
#include "Editor/EditorTimelineClock.hpp"

#include <fmt/format.h>

namespace ostrel {

std::string EditorTimelineClock::longText(std::uint64_t ms)
{
    // Rounding after the division cannot overflow, as adding 50 to a huge ms could; 59 960 gives
    // 599 + 1 = 600 tenths.
    const std::uint64_t tenths = ms / 100 + (ms % 100 >= 50 ? 1 : 0);
    const std::uint64_t inMinute = tenths % 600;
    return fmt::format("{}:{:02}.{}", tenths / 600, inMinute / 10, inMinute % 10);
}

} // namespace ostrel
