// The prompter's timing and scrolling: the length of one pass, the progress through it from the
// time elapsed (never from frames drawn, so a stalled window does not slow the script), the start
// time that resumes at a held progress, the text's offset, mirroring and the text colour.
// Pure; any thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

namespace ostrel::PrompterMotion {

// Words / speed × 60 rounded half away from zero, at least 8 seconds.
[[nodiscard]] std::int64_t seconds(std::string_view text, std::uint64_t speed);
// 0 … 1; loops after each pass; a paused prompter shows the held progress.
[[nodiscard]] double progress(double elapsed, std::int64_t seconds, bool paused, double held);
// The start time at which `progress` gives `progress` again now.
[[nodiscard]] std::chrono::system_clock::time_point rebase(double progress, std::int64_t seconds,
    std::chrono::system_clock::time_point now);
// The same on the monotonic clock, which a window's pass runs on.
[[nodiscard]] std::chrono::steady_clock::time_point rebase(double progress, std::int64_t seconds,
    std::chrono::steady_clock::time_point now);
// The text's top starts three quarters down the viewport and leaves past the top at the end.
[[nodiscard]] double offset(double progress, double viewport, double textHeight);
[[nodiscard]] double scaleX(bool mirror);
// Red, green and blue in 0 … 1 of "#rrggbb"; white for anything else.
[[nodiscard]] std::array<double, 3> channels(std::string_view color);

} // namespace ostrel::PrompterMotion
