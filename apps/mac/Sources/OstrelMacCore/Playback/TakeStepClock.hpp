// Frame steps before the player has caught up: the player seeks asynchronously, so a second step
// pressed before the first seek landed counts from the first step's target, not from the player's
// stale time. A plain value the transport keeps on the main thread.
#pragma once

#include <optional>

namespace ostrel {

struct TakeStepClock {
    std::optional<double> anchor;  // where the last step started, seconds
    std::optional<double> stepped; // where it went
    bool reachedTarget = false;

    static constexpr double slop = 0.008;

    // The player is at `observed`: within the slop of the target it has arrived; between where the
    // step began and its target it is on its way; anywhere else something else moved it.
    void note(double observed);
    // The time to seek to for one more frame step.
    [[nodiscard]] double advance(double observed, double duration, double interval, bool forward);

    bool operator==(const TakeStepClock&) const = default;
};

} // namespace ostrel
