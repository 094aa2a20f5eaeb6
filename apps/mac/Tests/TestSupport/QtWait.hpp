// Waiting in the interface tests for work that reports back through the Qt main loop.
#pragma once

#include <chrono>
#include <functional>

namespace ostrel::testing {

// As until() (Wait.hpp), with this thread's Qt events handled before each look.
[[nodiscard]] bool untilHandled(const std::function<bool()>& condition, std::chrono::milliseconds deadline);

} // namespace ostrel::testing
