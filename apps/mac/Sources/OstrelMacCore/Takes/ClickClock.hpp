// The picture-clock time of a click: milliseconds since the recording's first accepted picture.
// Both instants come from the monotonic clock, so a step of the wall clock (a time sync, a zone
// change) can neither make click times jump nor run backwards. Pure; any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace ostrel::ClickClock {

// None when `now` is before `since`; otherwise the interval rounded to whole milliseconds (halves up).
[[nodiscard]] std::optional<std::uint64_t> milliseconds(std::chrono::steady_clock::time_point since,
    std::chrono::steady_clock::time_point now);

} // namespace ostrel::ClickClock
