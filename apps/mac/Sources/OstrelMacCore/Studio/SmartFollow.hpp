// Smart display following: which displays the smart layout may capture, and which one the screen
// picture moves to for a pointer position; plus the readers of the pointer and the active
// displays. Display id 0 means no display and is never eligible. Pure but for cursor and screens,
// which ask the window system. Main thread.
#pragma once

#include "Studio/CaptureChoice.hpp"
#include "Studio/StudioLayout.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

class InputState;

// A display's bounds in global points, y growing downwards.
struct SmartFrame {
    std::uint32_t id = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const SmartFrame&) const = default;
};

struct SmartPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const SmartPoint&) const = default;
};

namespace SmartFollow {

// Without 0 and repeats, first occurrences in order.
[[nodiscard]] std::vector<std::uint32_t> eligible(const std::vector<std::uint32_t>& ids);
// The frames of eligible displays; all frames when none is named.
[[nodiscard]] std::vector<SmartFrame> frames(const std::vector<SmartFrame>& frames,
    const std::vector<std::uint32_t>& eligible);
// The first frame covering the point; a shared edge belongs to the display right of or below it.
[[nodiscard]] std::optional<std::uint32_t> display(const std::vector<SmartFrame>& frames, std::int32_t x,
    std::int32_t y);
// The display the picture should move to, or none to stay.
[[nodiscard]] std::optional<std::uint32_t> nextDisplay(StudioLayout layout, const CaptureChoice::Picture& picture,
    const std::vector<SmartFrame>& frames, const std::vector<std::uint32_t>& eligible, std::int32_t x, std::int32_t y,
    std::uint32_t mainID);

[[nodiscard]] std::optional<SmartPoint> cursor(InputState& input);
[[nodiscard]] std::vector<SmartFrame> screens(InputState& input);

} // namespace SmartFollow
} // namespace ostrel
