// Waits for an asset writer whose inputs are marked finished to finish its file. The writer gives
// up after `stallLimit` without progress, so the wait always ends. Blocking: call it off the iso
// media queue.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class AssetWriter;

namespace IsoWriterFinish {

// Nothing when the file was completed; "finish timed out" when the writer stalled; otherwise
// "finish " followed by the writer's error description or, without one, its status number.
[[nodiscard]] std::optional<std::string> wait(std::unique_ptr<AssetWriter> writer, std::chrono::milliseconds stallLimit);

} // namespace IsoWriterFinish
} // namespace ostrel
