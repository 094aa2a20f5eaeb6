// The ten sections of the studio inspector that fold open or shut, with their headings and
// defaults. Plain values; any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

enum class StudioFold { displays, windows, cameras, microphones, capture, layout, bubble, output, presets, record };

namespace StudioFolds {

inline constexpr std::array<StudioFold, 10> allCases{StudioFold::displays, StudioFold::windows, StudioFold::cameras,
    StudioFold::microphones, StudioFold::capture, StudioFold::layout, StudioFold::bubble, StudioFold::output,
    StudioFold::presets, StudioFold::record};

// "displays" ... "record": the id and the stored key.
[[nodiscard]] std::string_view id(StudioFold fold);
// "Displays" ... "Record".
[[nodiscard]] std::string_view title(StudioFold fold);
// Displays, cameras, layout and record start open.
[[nodiscard]] bool startsOpen(StudioFold fold);
// Exactly the ten ids, case sensitive.
[[nodiscard]] std::optional<StudioFold> fromID(std::string_view text);

} // namespace StudioFolds
} // namespace ostrel
