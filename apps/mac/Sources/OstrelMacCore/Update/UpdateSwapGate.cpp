/*
 * Two flags under one mutex order swaps against a quit; m_closed is never reset. A begin() that
 * returned true must be paired with end(), or closeAndWait() blocks forever.
 */
#include "Update/UpdateSwapGate.hpp"

namespace ostrel {

bool UpdateSwapGate::begin()
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return false;
    m_swapping = true;
    return true;
}

void UpdateSwapGate::end()
{
    {
        std::lock_guard lock(m_mutex);
        m_swapping = false;
    }
    m_ended.notify_all();
}

void UpdateSwapGate::closeAndWait()
{
    std::unique_lock lock(m_mutex);
    // Set before waiting, so no new swap can slip in.
    m_closed = true;
    m_ended.wait(lock, [this] { return !m_swapping; });
}

} // namespace ostrel
