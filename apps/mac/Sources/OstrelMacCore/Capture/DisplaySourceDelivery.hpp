// The delivery ticket of the screen feed: every use of a capture choice advances the epoch, and
// a binding of the frame handler stamps itself with the epoch it was made in (live). A frame is
// handed on only while its binding's stamp equals both, so frames of an earlier choice never
// reach the compositor under a newer choice's source. Any thread.
#pragma once

#include <cstdint>
#include <mutex>

namespace ostrel {

struct DisplaySourceTicket {
    std::int64_t epoch = 0;
    std::int64_t live = 0;
    bool operator==(const DisplaySourceTicket&) const = default;
};

class DisplaySourceDelivery {
public:
    // The new epoch.
    std::int64_t advance();
    // Makes the current epoch live and returns it as the binding's stamp.
    std::int64_t bind();
    [[nodiscard]] DisplaySourceTicket ticket() const;
    [[nodiscard]] bool admits(std::int64_t stamp) const;

private:
    mutable std::mutex m_lock;
    DisplaySourceTicket m_ticket;
};

} // namespace ostrel
