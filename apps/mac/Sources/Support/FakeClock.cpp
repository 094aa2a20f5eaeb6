/*
 * Keeps two settable times behind one mutex, starting from fixed values so that runs repeat
 * exactly.
 */
#include "Support/FakeClock.hpp"

namespace ostrel {

FakeClock::FakeClock()
    : m_steady(std::chrono::hours(1000))
    , m_wall(std::chrono::sys_days(std::chrono::year(2024) / 5 / 1))
{
}

std::chrono::steady_clock::time_point FakeClock::steadyNow() const
{
    std::lock_guard lock(m_mutex);
    return m_steady;
}

std::chrono::system_clock::time_point FakeClock::wallNow() const
{
    std::lock_guard lock(m_mutex);
    return m_wall;
}

void FakeClock::advance(std::chrono::nanoseconds step)
{
    std::lock_guard lock(m_mutex);
    m_steady += step;
    // The cast drops what is finer than the system clock's tick: with microsecond ticks, 1500 ns
    // moves the wall by 1 µs, the steady clock by all 1500 ns.
    m_wall += std::chrono::duration_cast<std::chrono::system_clock::duration>(step);
}

void FakeClock::setWall(std::chrono::system_clock::time_point wall)
{
    std::lock_guard lock(m_mutex);
    m_wall = wall;
}

} // namespace ostrel
