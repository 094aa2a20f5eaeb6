// Background work held until the test runs it, in launch order, on the test's thread.
#pragma once

#include "Support/BackgroundTasks.hpp"

#include <deque>
#include <mutex>

namespace ostrel {

class FakeBackgroundTasks final : public BackgroundTasks {
public:
    void launch(std::function<void()> work) override;
    // Runs the oldest job; false when none waits.
    bool runNext();
    // Runs jobs, including those launched meanwhile, until none waits; returns how many ran.
    int runAll();
    [[nodiscard]] std::size_t pending() const;

private:
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
};

} // namespace ostrel
