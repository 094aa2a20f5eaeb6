// Waiting in the interface tests for work that reports back through the Qt main loop.
#pragma once

#include "Support/ChildProcess.hpp"

#include <chrono>
#include <functional>

namespace ostrel::testing {

// As until() (Wait.hpp), with this thread's Qt events handled before each look.
[[nodiscard]] bool untilHandled(const std::function<bool()>& condition, std::chrono::milliseconds deadline);

// runProcess() (Support/ChildProcess.hpp) on a thread of its own, with this thread's Qt events
// handled until the program has ended: a studio in this process goes on while a reader of what it
// sends runs. Throws what runProcess() throws.
[[nodiscard]] ProcessResult runHandled(ProcessOptions options, std::chrono::milliseconds limit);

} // namespace ostrel::testing
