// After a seek the player keeps reporting its old time for a moment; the pin shows the sought time
// until the player is within 40 ms of it, for at most 1.5 s. A plain value on the main thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace ostrel {

struct PlayheadPin {
    std::optional<std::uint64_t> targetMs;
    std::optional<std::chrono::steady_clock::time_point> heldAt;

    void hold(std::uint64_t ms, std::chrono::steady_clock::time_point now);
    void release();
    // The target while the pin holds; the observed time otherwise, releasing the pin once the
    // player is there or 1.5 s have passed.
    [[nodiscard]] std::uint64_t shown(std::uint64_t observedMs, std::chrono::steady_clock::time_point now);

    bool operator==(const PlayheadPin&) const = default;
};

} // namespace ostrel
