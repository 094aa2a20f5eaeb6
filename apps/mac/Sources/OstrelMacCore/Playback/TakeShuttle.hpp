// The transport's shuttle: a signed rate, playing backward below 0 (by stepping, a twentieth of a
// second per unit of speed every 1/20 s), stopped at 0, forward above 0, doubled by repeated
// presses up to 4; and the captions of rates ("×" after the number). Pure values; main thread.
#pragma once

#include "Platform/Media/MediaPlayer.hpp"

#include <string>

namespace ostrel {

struct TakeShuttle {
    float value = 0;

    static constexpr float cap = 4;

    [[nodiscard]] static TakeShuttle stopped() { return {}; }
    [[nodiscard]] float magnitude() const;
    [[nodiscard]] bool reversing() const { return value < 0; }

    // 1, 2, 4, 4, …; a press while reversing or stopped starts at 1.
    [[nodiscard]] TakeShuttle pressingForward() const;
    // The same, but 1 again while the player is paused.
    [[nodiscard]] TakeShuttle pressingForward(bool playerPaused) const;
    // −1, −2, −4, −4, …
    [[nodiscard]] TakeShuttle pressingReverse() const;
    [[nodiscard]] TakeShuttle pausing() const { return stopped(); }

    struct Tick;
    // One tick of backward play from `current`; at the start it stops.
    [[nodiscard]] Tick steppingReverse(double current) const;

    [[nodiscard]] static bool engaged(float rate, bool reversing);
    // The player plays (or waits to) while the transport was reversing: it has taken over.
    [[nodiscard]] static bool releasedByNativePlayback(MediaPlayer::Status status, bool reversing);
    // The player's time moved away from the backward clock by more than one tick plus 0.2 s.
    [[nodiscard]] static bool borrowed(double observed, double clock, float magnitude);
    // "0.5×", "1×", "1.5×", "2×" near a speed choice, "-4×" near a whole number, else "%.1f×".
    [[nodiscard]] static std::string title(float rate);

    bool operator==(const TakeShuttle&) const = default;
};

struct TakeShuttle::Tick {
    double time = 0;
    TakeShuttle shuttle;
    bool operator==(const Tick&) const = default;
};

} // namespace ostrel
