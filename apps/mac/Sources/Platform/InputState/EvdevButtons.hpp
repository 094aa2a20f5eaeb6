// Presses and releases of the pointer's buttons as the kernel's input layer reports them, read from
// event nodes (struct input_event records) that this user may open: every press and release on any
// of them, whatever the desktop shows under the pointer. Times are on the monotonic clock, which the
// steady clock is: each node is told to stamp its events with it (EVIOCSCLOCKID), and a node that
// cannot be is not read. watch() and wait() are called from one thread at a time (the one that
// starts the reading, then the reading thread); wake() from any thread. Nothing throws.
#pragma once

#include "Platform/InputState/EvdevPointers.hpp"
#include "Platform/InputState/InputState.hpp"
#include "Platform/VirtualCamera/UniqueFd.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

class EvdevButtons {
public:
    EvdevButtons();
    ~EvdevButtons();
    EvdevButtons(const EvdevButtons&) = delete;
    EvdevButtons& operator=(const EvdevButtons&) = delete;

    // Opens the readable nodes of `pointers` in place of those read so far; how many are read now.
    std::size_t watch(const std::vector<PointerNode>& pointers);
    // Reads `records` too, a descriptor of input_event records already on the monotonic clock (a
    // node opened elsewhere, or a pipe); made non-blocking here.
    void adopt(UniqueFd records);
    // Closes every node; records not yet read are dropped.
    void unwatch();
    // Blocks until a press, a release, or motion while a button is held arrives, or wake() is
    // called; returns what arrived in the order it happened (empty after a wake). A node that goes
    // away (unplugged, or the pipe closed) is no longer read. None when waiting itself fails.
    [[nodiscard]] std::optional<std::vector<InputEvent>> wait();
    void wake();
    [[nodiscard]] std::size_t reading() const { return m_sources.size(); }

private:
    struct Source {
        UniqueFd fd;
        std::vector<std::uint8_t> partial; // the start of a record a read cut short
        std::uint8_t held = 0; // buttons held on this node, as bits of their indices
        bool dropping = false; // the kernel dropped records: skip to the next report
        bool moved = false; // motion in the report being read
    };

    // False when the source is gone.
    bool drain(Source& source, std::vector<InputEvent>& out);
    void decode(Source& source, const void* record, std::vector<InputEvent>& out);
    void resync(Source& source, std::vector<InputEvent>& out, std::int64_t seconds, std::int64_t microseconds);
    [[nodiscard]] std::uint8_t heldAnywhere() const;

    std::vector<Source> m_sources;
    int m_wakeFd = -1;
};

} // namespace ostrel
