/*
 * Keeps the current epoch and the live one under one lock. After advance() the two differ, so
 * admits() refuses every stamp, old or new, until bind() makes them equal again.
 */
#include "Capture/DisplaySourceDelivery.hpp"

namespace ostrel {

std::int64_t DisplaySourceDelivery::advance()
{
    const std::lock_guard lock(m_lock);
    return ++m_ticket.epoch;
}

std::int64_t DisplaySourceDelivery::bind()
{
    const std::lock_guard lock(m_lock);
    m_ticket.live = m_ticket.epoch;
    return m_ticket.live;
}

DisplaySourceTicket DisplaySourceDelivery::ticket() const
{
    const std::lock_guard lock(m_lock);
    return m_ticket;
}

bool DisplaySourceDelivery::admits(std::int64_t stamp) const
{
    const std::lock_guard lock(m_lock);
    return stamp == m_ticket.epoch && stamp == m_ticket.live;
}

} // namespace ostrel
