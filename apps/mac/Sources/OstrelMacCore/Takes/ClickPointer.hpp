// One pointer sample of a recording: position in global points, the buttons held (1 left,
// 2 right, 4 any other) and the keys newly pressed since the previous sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

struct ClickPointer {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t buttons = 0;
    std::vector<std::string> keys;
    bool operator==(const ClickPointer&) const = default;
};

} // namespace ostrel
