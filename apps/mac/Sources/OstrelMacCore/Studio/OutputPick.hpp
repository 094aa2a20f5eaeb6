// The presenter's choice of the program picture's long edge, one of four. Plain values; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel {

enum class OutputPick { p720, p1080, p1440, p4k };

namespace OutputPicks {

inline constexpr std::array<OutputPick, 4> allCases{OutputPick::p720, OutputPick::p1080, OutputPick::p1440,
    OutputPick::p4k};

// "p720", "p1080", "p1440", "p4k".
[[nodiscard]] std::string_view rawValue(OutputPick pick);
// "720p", "1080p", "1440p", "4K".
[[nodiscard]] std::string_view title(OutputPick pick);
// 1280, 1920, 2560, 3840.
[[nodiscard]] std::int64_t longEdge(OutputPick pick);
// Exactly the four stored texts; none for any other.
[[nodiscard]] std::optional<OutputPick> fromRawValue(std::string_view text);
// 1280, 2560 and 3840 give their choice; every other number the 1080p one.
[[nodiscard]] OutputPick fromLongEdge(std::int64_t longEdge);

} // namespace OutputPicks
} // namespace ostrel
