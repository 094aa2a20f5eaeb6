// The speed menu of the single-take transport and the play, pause and space-bar rules: a speed is
// always one of the menu's choices; picking one neither starts nor stops playback; the space bar
// pauses at the chosen speed but resumes at normal speed. Pure values; main thread.
#pragma once

#include "Platform/Media/MediaPlayer.hpp"

#include <array>
#include <string>
#include <string_view>

namespace ostrel {

struct TakeSpeedStep;

struct TakeSpeed {
    float value = 1;

    static constexpr std::array<float, 4> choices = {0.5f, 1.0f, 1.5f, 2.0f};
    static constexpr std::string_view label = "Speed";
    static constexpr std::string_view playLabel = "Play";
    static constexpr std::string_view pauseLabel = "Pause";

    TakeSpeed() = default;
    // The first choice within 0.001 of `rate`, else 1.
    explicit TakeSpeed(float rate);
    [[nodiscard]] static TakeSpeed choice(float rate) { return TakeSpeed(rate); }
    [[nodiscard]] static TakeSpeed normal() { return TakeSpeed(1.0f); }
    [[nodiscard]] static bool lists(float rate);

    // "0.5×", "1.5×", "2×", and "1×" for everything else.
    [[nodiscard]] std::string title() const;
    [[nodiscard]] float rate(bool playing) const { return playing ? value : 0; }

    [[nodiscard]] TakeSpeedStep choosing(float rate, bool playing) const;
    [[nodiscard]] TakeSpeedStep pressingPlay(bool playing) const;
    [[nodiscard]] TakeSpeedStep pressingSpace(bool playing) const;
    [[nodiscard]] static TakeSpeedStep openingLibraryTake(bool beginsPlaying);

    // The player's time control: paused is not playing; playing or waiting to play is.
    [[nodiscard]] static bool isPlaying(MediaPlayer::Status status) { return status != MediaPlayer::Status::paused; }
    // Within a frame (1/30 s) of a positive, finite end.
    [[nodiscard]] static bool reachedEnd(double current, double duration);
    // The same rule on the player's item; false without one. Play pressed at the end starts over.
    [[nodiscard]] static bool reachedEnd(const MediaPlayer& player);

    bool operator==(const TakeSpeed&) const = default;
};

struct TakeSpeedStep {
    TakeSpeed speed;
    bool playing = false;

    [[nodiscard]] float rate() const { return speed.rate(playing); }
    bool operator==(const TakeSpeedStep&) const = default;
};

} // namespace ostrel
