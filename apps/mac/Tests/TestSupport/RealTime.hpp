// Whether this machine keeps real time for a test that records from live sources: frame counts,
// lengths and flash-against-beep offsets only mean something when the capture threads got the CPU
// they asked for.
#pragma once

#include <string>

namespace ostrel::testing {

// Empty when the one-minute load average is within half the number of cores; otherwise the
// reason, for a test's skip message.
[[nodiscard]] std::string notRealTimeReason();

} // namespace ostrel::testing
