// A media time as a rational number of seconds (value / timescale), the way frame durations and
// presentation times travel with camera frames. A timescale of 0 marks an invalid time, such as the
// decode time of a camera sample, which has none. Plain value; any thread.
#pragma once

#include <cstdint>

namespace ostrel {

struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timescale = 0;

    [[nodiscard]] static MediaTime invalid() { return {}; }
    [[nodiscard]] static MediaTime fromNanoseconds(std::int64_t nanoseconds) { return {nanoseconds, 1'000'000'000}; }
    [[nodiscard]] bool isValid() const { return timescale > 0; }
};

// By value: 2/60 s equals 1/30 s. Invalid times equal only each other.
[[nodiscard]] bool operator==(const MediaTime& lhs, const MediaTime& rhs);

} // namespace ostrel
