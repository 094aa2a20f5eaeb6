/*
 * Both waits run one polling loop on the calling thread, timed by the steady clock so that a
 * change of the system time cannot stretch or shorten them.
 */
#include "Wait.hpp"

#include "Support/FakeMainExecutor.hpp"

#include <thread>

namespace ostrel::testing {

namespace {

constexpr auto pollInterval = std::chrono::milliseconds(5);

bool holds(const std::function<bool()>& condition, FakeMainExecutor* executor)
{
    if (executor)
        executor->drain();
    return condition();
}

} // namespace

bool until(const std::function<bool()>& condition, std::chrono::milliseconds deadline, FakeMainExecutor* executor)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!holds(condition, executor)) {
        // The clock is read only after a failed look, so even a zero deadline checks the condition
        // once.
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

bool stillFalseAfter(const std::function<bool()>& condition, std::chrono::milliseconds period, FakeMainExecutor* executor)
{
    return !until(condition, period, executor);
}

} // namespace ostrel::testing
