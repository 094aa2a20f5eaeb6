// The editor's clock text for a click's time in the zoom header and the Clean Cut card's rows:
// whole minutes, seconds and tenths ("m:ss.t"). The timeline's playhead clock, which keeps the
// hours of a long edit, is PlayheadText. Pure; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::EditorTimelineClock {

// ("long" in the clock's own naming, a word C++ keeps for itself.) The minutes never turn into
// hours: 3 723 400 ms reads "62:03.4". Rounded to the nearest tenth of a second first (halves up),
// so 59 960 ms reads "1:00.0" and never "0:60.0".
[[nodiscard]] std::string longText(std::uint64_t ms);

} // namespace ostrel::EditorTimelineClock
