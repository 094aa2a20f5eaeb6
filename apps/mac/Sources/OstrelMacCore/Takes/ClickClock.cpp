/*
 * Turns two monotonic instants into rounded milliseconds, refusing a reversed pair so that the
 * unsigned result cannot wrap.
 */
#include "Takes/ClickClock.hpp"

namespace ostrel {

std::optional<std::uint64_t> ClickClock::milliseconds(std::chrono::steady_clock::time_point since,
    std::chrono::steady_clock::time_point now)
{
    if (now < since)
        return std::nullopt;
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - since).count();
    // Adding half a millisecond before the truncating division rounds: 1,499,999 ns gives 1,
    // 1,500,000 ns gives 2.
    return static_cast<std::uint64_t>((elapsed + 500'000) / 1'000'000);
}

} // namespace ostrel
