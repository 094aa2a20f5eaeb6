// A main executor that queues work until the test drains it.
#pragma once

#include "Support/MainExecutor.hpp"

#include <deque>
#include <mutex>

namespace ostrel {

class FakeMainExecutor final : public MainExecutor {
public:
    void post(std::function<void()> work) override;
    // Runs queued work, including work posted while draining; returns how many ran.
    int drain();
    [[nodiscard]] std::size_t pending() const;

private:
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
};

} // namespace ostrel
