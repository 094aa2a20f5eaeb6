/*
 * Shares one stop flag and one registered task between a downloading thread and a cancelling one,
 * under a single mutex, so whichever of attach() and cancel() takes the lock second sees what the
 * other stored and stops the task.
 */
#include "Speech/ParakeetTransfer.hpp"

namespace ostrel {

void ParakeetTransfer::reset()
{
    const std::lock_guard lock(m_lock);
    m_stopped = false;
    m_task.reset();
}

void ParakeetTransfer::cancel()
{
    std::shared_ptr<Task> running;
    {
        const std::lock_guard lock(m_lock);
        m_stopped = true;
        // The copied pointer keeps the task alive even if detach() drops it before the call below.
        running = m_task;
    }
    if (running)
        running->cancel();
}

void ParakeetTransfer::attach(const std::shared_ptr<Task>& task)
{
    bool stopped = false;
    {
        const std::lock_guard lock(m_lock);
        m_task = task;
        stopped = m_stopped;
    }
    if (stopped && task)
        task->cancel();
}

void ParakeetTransfer::detach(const std::shared_ptr<Task>& task)
{
    const std::lock_guard lock(m_lock);
    if (m_task == task)
        m_task.reset();
}

bool ParakeetTransfer::isCancelled() const
{
    const std::lock_guard lock(m_lock);
    return m_stopped;
}

} // namespace ostrel
