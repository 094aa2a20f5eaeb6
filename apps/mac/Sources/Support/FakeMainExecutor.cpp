/*
 * Work waits in a locked queue that any thread may fill, and runs in posting order on the thread
 * that calls drain().
 */
#include "Support/FakeMainExecutor.hpp"

namespace ostrel {

void FakeMainExecutor::post(std::function<void()> work)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(work));
}

int FakeMainExecutor::drain()
{
    int ran = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty())
                return ran;
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Runs with the lock released, so the work may itself call post() or pending().
        work();
        ++ran;
    }
}

std::size_t FakeMainExecutor::pending() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

} // namespace ostrel
