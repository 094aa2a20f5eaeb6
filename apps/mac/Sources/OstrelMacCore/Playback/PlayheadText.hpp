// The playhead's clock text in the timeline's transport row: minutes, seconds and tenths, with the
// hours in front from the hour on, so a long edit reads as such. Pure; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::PlayheadText {

// "m:ss.t" below the hour, "h:mm:ss.t" from it (3 725 000 ms reads "1:02:05.0"). Rounded to the
// nearest tenth first (halves up), so the seconds never read 60.0: 59 960 ms gives "1:00.0".
[[nodiscard]] std::string tenths(std::uint64_t ms);

} // namespace ostrel::PlayheadText
