// The level a meter shows: the largest sample of the blocks heard in the last 0.3 s, so a bar
// falls back once the sound stops (the running peak never falls). Blocks are noted with the
// monotonic time they arrived; a reading at a later time drops what has aged out. Not locked:
// the compositor keeps one per input under its own lock.
#pragma once

#include <chrono>
#include <deque>
#include <vector>

namespace ostrel {

class RecentPeak {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration window = std::chrono::milliseconds(300);

    // An empty block changes nothing.
    void note(const std::vector<float>& samples, Clock::time_point at);
    // 0 once every noted block is older than the window.
    [[nodiscard]] float level(Clock::time_point now) const;
    void reset() { m_blocks.clear(); }

private:
    struct Block {
        Clock::time_point at;
        float peak = 0;
    };
    // Oldest first; blocks a newer, louder block outlasts are dropped when it arrives.
    std::deque<Block> m_blocks;
};

} // namespace ostrel
