// The end of a per-source file: draining what waits for its writer within a time limit, and
// waiting for the writer, whose inputs are marked finished, to finish the file. The writer gives
// up after `stallLimit` without progress, so the wait always ends. Blocking: call these off the
// iso media queue.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class AssetWriter;

namespace IsoWriterFinish {

// Nothing when the file was completed; "finish timed out" when the writer stalled; otherwise
// "finish " followed by the writer's error description or, without one, its status number.
[[nodiscard]] std::optional<std::string> wait(std::unique_ptr<AssetWriter> writer, std::chrono::milliseconds stallLimit);

// Runs `drain` on the iso media queue (it answers what is still pending) until nothing is or
// `limit` has passed, pausing 10 ms between rounds off the queue.
void drainWithin(std::chrono::milliseconds limit, const std::function<std::size_t()>& drain);

// Waits for `writer` (none: nothing to wait for) and, when it reports a text, makes that the
// failure unless the failure already holds one; `failure` is read and written on the iso media queue.
void settle(std::unique_ptr<AssetWriter> writer, std::chrono::milliseconds stallLimit, std::string& failure);

} // namespace IsoWriterFinish
} // namespace ostrel
