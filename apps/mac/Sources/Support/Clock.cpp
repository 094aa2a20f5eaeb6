/*
 * Supplies the process-wide real clock by forwarding both readings to the standard library's
 * clocks.
 */
#include "Support/Clock.hpp"

namespace ostrel {

namespace {
class SystemClock final : public Clock {
public:
    std::chrono::steady_clock::time_point steadyNow() const override { return std::chrono::steady_clock::now(); }
    std::chrono::system_clock::time_point wallNow() const override { return std::chrono::system_clock::now(); }
};
} // namespace

Clock::~Clock() = default;

Clock& Clock::system()
{
    // Built on the first call; C++ makes that initialisation thread-safe.
    static SystemClock clock;
    return clock;
}

} // namespace ostrel
