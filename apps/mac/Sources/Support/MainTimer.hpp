// Work that must run on the main thread after a delay (a settle before a stream is checked
// again, a second overlay refresh). The Qt event loop implements it with single-shot timers in
// the application; tests use FakeMainTimer and move its time by hand.
#pragma once

#include <chrono>
#include <functional>

namespace ostrel {

class MainTimer {
public:
    virtual ~MainTimer();
    // Runs `work` on the main thread once `delay` has passed on the monotonic clock. Safe from
    // any thread.
    virtual void after(std::chrono::nanoseconds delay, std::function<void()> work) = 0;
};

} // namespace ostrel
