// The four corner points of the bubble, their labels on the corner pad, and "Swap corner".
// Pure; nothing fails; any thread.
#pragma once

#include "Studio/BubbleLayouts.hpp"

#include <string_view>

namespace ostrel::BubbleSnap {

inline constexpr BubbleLayouts::Point topLeft {0, 0};
inline constexpr BubbleLayouts::Point topRight {1, 0};
inline constexpr BubbleLayouts::Point bottomLeft {0, 1};
inline constexpr BubbleLayouts::Point bottomRight {1, 1};
inline constexpr std::string_view topLeftLabel = "Top left";
inline constexpr std::string_view topRightLabel = "Top right";
inline constexpr std::string_view bottomLeftLabel = "Bottom left";
inline constexpr std::string_view bottomRightLabel = "Bottom right";
inline constexpr std::string_view swapLabel = "Swap corner";

// The corner after the one nearest `point`, counter-clockwise as seen on screen (top left, bottom
// left, bottom right, top right); non-finite coordinates count as 1, and the centre gives top right.
[[nodiscard]] BubbleLayouts::Point next(BubbleLayouts::Point point);

} // namespace ostrel::BubbleSnap
