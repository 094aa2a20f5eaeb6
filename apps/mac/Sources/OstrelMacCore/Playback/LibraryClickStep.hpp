// The click jump in flight on the library page's player: a jump is a seek, and the player keeps
// reporting its old time for a short while before it lands. Remembering the jump lets a second
// press step on from the click just jumped to, and keeps the jump's place caption right while the
// marker legend changes. Times are near when at most 80 ms apart. A plain value the library page
// keeps on the main thread, fed from its 0.1 s polling and each step press.
#pragma once

#include "Editor/MarkerLegend.hpp"
#include "Takes/ClickEvent.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct LibraryClickStep {
    std::optional<std::string> id;      // the event jumped to
    std::optional<std::uint64_t> targetMs;
    std::optional<std::uint64_t> fromMs; // the player's time when the jump began; the target once landed
    bool landed = false;
    std::optional<std::string> place;   // "Click 3 of 12"

    static constexpr std::uint64_t tolerance = 80;

    [[nodiscard]] static bool near(std::uint64_t lhs, std::uint64_t rhs);

    void aim(const std::string& eventId, std::uint64_t target, std::uint64_t liveMs, std::optional<std::string> caption);
    void clear() { *this = LibraryClickStep{}; }
    // Lands the jump when the player is near the target; clears it when the player has moved on
    // after landing, or is away from both where it started and the target.
    void observe(std::uint64_t liveMs);
    // Observes, then the time to step from: the target while a jump is in flight, else the live time.
    [[nodiscard]] std::uint64_t stepTime(std::uint64_t liveMs);
    // The place caption again under `legend` (kind filter all), none when the event is no longer shown.
    void retitle(const std::vector<ClickEvent>& events, const MarkerLegend& legend);

    bool operator==(const LibraryClickStep&) const = default;
};

} // namespace ostrel
