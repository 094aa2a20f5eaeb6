// A display as the bubble size conversions see it: logical size in screen points and whole
// pixels per point. Every value is raised to at least 1 (an id of 0 becomes 1).
#pragma once

#include <cstdint>

namespace ostrel {

struct BubbleScreen {
    std::uint32_t id = 1;
    std::int64_t logicalWidth = 1;
    std::int64_t logicalHeight = 1;
    std::int64_t scale = 1;

    BubbleScreen() = default;
    BubbleScreen(std::uint32_t id, std::int64_t logicalWidth, std::int64_t logicalHeight, std::int64_t scale)
        : id(id < 1 ? 1 : id)
        , logicalWidth(logicalWidth < 1 ? 1 : logicalWidth)
        , logicalHeight(logicalHeight < 1 ? 1 : logicalHeight)
        , scale(scale < 1 ? 1 : scale)
    {
    }

    [[nodiscard]] std::int64_t pixelWidth() const { return logicalWidth * scale; }
    [[nodiscard]] std::int64_t pixelHeight() const { return logicalHeight * scale; }

    bool operator==(const BubbleScreen&) const = default;
};

} // namespace ostrel
