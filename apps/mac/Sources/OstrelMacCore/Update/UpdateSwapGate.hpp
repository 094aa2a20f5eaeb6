// Keeps a quit from falling between the moves that put a new app in place of the installed one:
// the install holds the gate while it swaps, and the orderly quit closes it, waiting for a swap
// under way to end and keeping any later one from starting. Any thread.
#pragma once

#include <condition_variable>
#include <mutex>

namespace ostrel {

class UpdateSwapGate {
public:
    // True when a swap may start, which then holds the gate until end(); false once closed.
    [[nodiscard]] bool begin();
    void end();
    // Closes the gate for good; returns once no swap runs. Blocks: not on the main thread while a
    // swap may run.
    void closeAndWait();

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_closed = false;
    bool m_swapping = false;
};

} // namespace ostrel
