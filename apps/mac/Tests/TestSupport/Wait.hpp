// Waiting in tests: a condition polled until it holds or a deadline passes, never a fixed sleep
// followed by a check. Where work reaches the test through a FakeMainExecutor, each poll drains it
// first, so callbacks posted by worker threads run on the test's thread as they would on the main one.
#pragma once

#include <chrono>
#include <functional>

namespace ostrel {
class FakeMainExecutor;
}

namespace ostrel::testing {

// True as soon as `condition` holds; false once `deadline` has passed without it. Polls every
// few milliseconds; `executor`, when given, is drained before each look.
[[nodiscard]] bool until(const std::function<bool()>& condition, std::chrono::milliseconds deadline,
    FakeMainExecutor* executor = nullptr);

// For "nothing happens" checks: true when `condition` stayed false for the whole `period`
// (drained as above); false as soon as it holds.
[[nodiscard]] bool stillFalseAfter(const std::function<bool()>& condition, std::chrono::milliseconds period,
    FakeMainExecutor* executor = nullptr);

} // namespace ostrel::testing
