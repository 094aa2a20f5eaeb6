// The editor's playhead: player seconds as whole milliseconds and back, the distance within which a
// seek counts as landed, and where the playhead goes after a reload of a take whose editor file
// holds a stored playhead. Pure; the playhead clock and the timeline use it on the main thread.
#pragma once

#include <cstdint>
#include <optional>

namespace ostrel::EditorPlayhead {

inline constexpr std::uint64_t landing = 40; // ms
inline constexpr double pinLimit = 1.5;      // seconds a pin may hold

// Rounded to the nearest ms (halves away from zero), at most `durationMs` unless that is 0; 0 for
// a time that is not a positive finite number, the largest value past 64 bits.
[[nodiscard]] std::uint64_t ms(double seconds, std::uint64_t durationMs);
[[nodiscard]] double seconds(std::uint64_t ms);
[[nodiscard]] bool landed(std::uint64_t observedMs, std::uint64_t targetMs, std::uint64_t tolerance);

struct AfterReload {
    std::uint64_t ms = 0;
    bool seek = false;
    bool operator==(const AfterReload&) const = default;
};
// The playhead stays where the user has it while the stored one is what the last reload saw;
// otherwise it goes to the stored one, seeking when that differs from the shown one.
[[nodiscard]] AfterReload afterReload(std::uint64_t shownMs, std::uint64_t storedMs, std::optional<std::uint64_t> lastStoredMs);

} // namespace ostrel::EditorPlayhead
