// The ticket of a view's latest asynchronous load: a load applies its result only while its ticket
// is current, so a newer load (or leaving the view) voids every older one. Also the playhead the
// latest load should restore once its item is in the player. One per view; main thread only.
#pragma once

#include <cstdint>

namespace ostrel {

class LatestLoad {
public:
    // A new ticket, restoring `playheadMs` when its load lands.
    int begin(std::uint64_t playheadMs);
    // A seek made while the load runs.
    void want(std::uint64_t playheadMs) { m_playheadMs = playheadMs; }
    [[nodiscard]] bool isCurrent(int ticket) const { return ticket == m_ticket; }
    [[nodiscard]] int ticket() const { return m_ticket; }
    [[nodiscard]] std::uint64_t playheadMs() const { return m_playheadMs; }

private:
    int m_ticket = 0;
    std::uint64_t m_playheadMs = 0;
};

} // namespace ostrel
