// A main timer whose time moves only when the test says so; due work runs inside advance().
#pragma once

#include "Support/MainTimer.hpp"

#include <mutex>
#include <vector>

namespace ostrel {

class FakeMainTimer final : public MainTimer {
public:
    void after(std::chrono::nanoseconds delay, std::function<void()> work) override;
    // Moves time on and runs the work that came due, earliest first (work it schedules too, when
    // that comes due within the step); returns how many ran.
    int advance(std::chrono::nanoseconds step);
    [[nodiscard]] std::size_t pending() const;

private:
    struct Entry {
        std::chrono::nanoseconds due;
        std::uint64_t order;
        std::function<void()> work;
    };
    mutable std::mutex m_mutex;
    std::chrono::nanoseconds m_now {0};
    std::uint64_t m_order = 0;
    std::vector<Entry> m_entries;
};

} // namespace ostrel
