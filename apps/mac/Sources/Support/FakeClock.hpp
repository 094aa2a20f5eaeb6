// A clock that moves only when a test says so.
#pragma once

#include "Support/Clock.hpp"

#include <mutex>

namespace ostrel {

class FakeClock final : public Clock {
public:
    FakeClock();
    std::chrono::steady_clock::time_point steadyNow() const override;
    std::chrono::system_clock::time_point wallNow() const override;

    // Moves both clocks forward together.
    void advance(std::chrono::nanoseconds step);
    void setWall(std::chrono::system_clock::time_point wall);

private:
    mutable std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_steady;
    std::chrono::system_clock::time_point m_wall;
};

} // namespace ostrel
