/*
 * Queues jobs under a mutex and runs them, oldest first, on the thread that calls runNext() or
 * runAll().
 */
#include "Support/FakeBackgroundTasks.hpp"

namespace ostrel {

void FakeBackgroundTasks::launch(std::function<void()> work)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(work));
}

bool FakeBackgroundTasks::runNext()
{
    std::function<void()> work;
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.empty())
            return false;
        work = std::move(m_queue.front());
        m_queue.pop_front();
    }
    // Runs with the lock released, so a job may call launch() without deadlocking on the mutex.
    work();
    return true;
}

int FakeBackgroundTasks::runAll()
{
    int ran = 0;
    while (runNext())
        ++ran;
    return ran;
}

std::size_t FakeBackgroundTasks::pending() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

} // namespace ostrel
