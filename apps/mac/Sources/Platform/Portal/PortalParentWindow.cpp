/*
 * Shares one window string and one flag between threads under a mutex. Setting either wakes the
 * waiters in await, which check both again.
 */
#include "Platform/Portal/PortalParentWindow.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace ostrel::PortalParentWindow {

namespace {

struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::string window;
    bool expected = false;
};

Shared& shared()
{
    static Shared state;
    return state;
}

} // namespace

void set(std::string window)
{
    Shared& state = shared();
    {
        const std::lock_guard lock(state.mutex);
        state.window = std::move(window);
    }
    state.changed.notify_all();
}

void expect(bool expected)
{
    Shared& state = shared();
    {
        const std::lock_guard lock(state.mutex);
        state.expected = expected;
    }
    state.changed.notify_all();
}

std::string await()
{
    constexpr auto limit = std::chrono::seconds(2);
    Shared& state = shared();
    std::unique_lock lock(state.mutex);
    // A window already set ends the wait even while the flag is still true. With no window
    // expected, the empty string is returned at once.
    state.changed.wait_for(lock, limit, [&state] { return !state.expected || !state.window.empty(); });
    return state.window;
}

} // namespace ostrel::PortalParentWindow
