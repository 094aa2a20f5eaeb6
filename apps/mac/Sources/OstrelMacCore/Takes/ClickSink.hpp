// What the click poller hands its pointer samples to: the recording, through its compositor. Both
// calls come from the polling thread.
#pragma once

#include "Takes/ClickDisplay.hpp"
#include "Takes/ClickPointer.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

// What the poller hands samples to; both calls come from the polling thread.
class ClickSink {
public:
    virtual ~ClickSink();
    // Milliseconds on the recording's picture clock at `now`; none before the first picture.
    [[nodiscard]] virtual std::optional<std::uint64_t> pictureMilliseconds(
        std::chrono::steady_clock::time_point now) = 0;
    virtual void notePointer(const ClickPointer& pointer, const std::vector<ClickDisplay>& displays,
        std::uint64_t milliseconds) = 0;
};

} // namespace ostrel
