/*
 * Starting a load raises the ticket, which makes older tickets stale.
 */
#include "Editor/LatestLoad.hpp"

namespace ostrel {

int LatestLoad::begin(std::uint64_t playheadMs)
{
    m_playheadMs = playheadMs;
    return ++m_ticket;
}

} // namespace ostrel
