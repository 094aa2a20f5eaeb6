// The injectable clock. Pacing, presentation times, time-outs and retry delays read the monotonic
// clock; the wall clock is only for names and dates shown to people. Tests drive FakeClock.
#pragma once

#include <chrono>

namespace ostrel {

class Clock {
public:
    virtual ~Clock();
    [[nodiscard]] virtual std::chrono::steady_clock::time_point steadyNow() const = 0;
    [[nodiscard]] virtual std::chrono::system_clock::time_point wallNow() const = 0;

    // The process-wide real clock.
    static Clock& system();
};

} // namespace ostrel
