// A running live child seen from its owner: bytes go into its standard input, the owner asks
// whether it still runs, and ends it. ForwarderProgressPipe adds the child's progress reports.
// Implementations are safe from any thread; write() may block while the child is busy.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

namespace ostrel {

class PublishPipe {
public:
    virtual ~PublishPipe() = default;
    // True when every byte was written.
    virtual bool write(std::string_view bytes) = 0;
    // The child runs and terminate() was not called.
    [[nodiscard]] virtual bool isRunning() = 0;
    // Asks the child to end and closes its input; does not wait.
    virtual void terminate() = 0;
    // The capture instant the child's first input frame must stand for, when another of its
    // inputs is already timed from one; none: from the first frame written.
    [[nodiscard]] virtual std::optional<std::chrono::steady_clock::time_point> timelineOrigin() const { return std::nullopt; }
    // The child has begun its output, so it is through its start-up (probing its inputs, opening
    // its encoder and its output). A pipe that does not see its child's output says true.
    [[nodiscard]] virtual bool outputBegun() const { return true; }
};

class ForwarderProgressPipe : public PublishPipe {
public:
    // Every block of the progress stream, in order (earlier blocks first, at once), and an empty
    // block at its end. The handler runs with the pipe's progress lock held.
    virtual void observeProgress(std::function<void(std::string_view)> handler) = 0;
};

} // namespace ostrel
