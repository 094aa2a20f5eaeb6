/*
 * Entries lie unsorted with due times on a clock that starts at zero; advance() picks out the
 * earliest until none is due by the step's end.
 */
#include "Support/FakeMainTimer.hpp"

#include <algorithm>

namespace ostrel {

void FakeMainTimer::after(std::chrono::nanoseconds delay, std::function<void()> work)
{
    const std::lock_guard lock(m_mutex);
    // A negative delay counts as zero; the order number settles ties, first added first.
    m_entries.push_back({m_now + std::max(delay, std::chrono::nanoseconds {0}), m_order++, std::move(work)});
}

int FakeMainTimer::advance(std::chrono::nanoseconds step)
{
    std::chrono::nanoseconds end;
    {
        const std::lock_guard lock(m_mutex);
        end = m_now + step;
    }
    int ran = 0;
    for (;;) {
        std::function<void()> work;
        {
            const std::lock_guard lock(m_mutex);
            const auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
            if (next == m_entries.end() || next->due > end) {
                m_now = end;
                return ran;
            }
            // The clock stands at the due time while the work runs: in a step of 10, work due at 4
            // that asks for 3 more gets it at 7.
            m_now = next->due;
            work = std::move(next->work);
            m_entries.erase(next);
        }
        work();
        ++ran;
    }
}

std::size_t FakeMainTimer::pending() const
{
    const std::lock_guard lock(m_mutex);
    return m_entries.size();
}

} // namespace ostrel
