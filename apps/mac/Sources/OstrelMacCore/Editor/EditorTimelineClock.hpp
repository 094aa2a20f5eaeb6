// The editor's clock text, minutes, seconds and tenths ("m:ss.t"), for a click's time in the zoom
// header, the timeline's playhead clock and the Clean Cut card's rows. Pure; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::EditorTimelineClock {

// ("long" in the clock's own naming, a word C++ keeps for itself.) Rounded to the nearest tenth of a second first (halves up), so 59 960 ms reads "1:00.0" and never
// "0:60.0"; from the hour on the hours come first (3 725 000 ms reads "1:02:05.0").
[[nodiscard]] std::string longText(std::uint64_t ms);

} // namespace ostrel::EditorTimelineClock
