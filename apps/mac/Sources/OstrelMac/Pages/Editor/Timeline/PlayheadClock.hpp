// The editor's playhead: the position in whole milliseconds and whether the followed player plays.
// It follows one player through the player's 1/30 s observer, holds a sought position until the
// player has caught up (so the line does not jump back during a seek), caps positions at the
// program length when one is set, and calls back once each time playback stops. The player on
// Linux reports no status changes of its own, so each observer tick also reads the status: a stop
// is noticed within one tick. Views redraw from msChanged and playingChanged, which fire only on a
// real change.
//
// Main thread. The clock never owns the player: its owner stops the clock before the player goes.
#pragma once

#include "Editor/PlayheadPin.hpp"
#include "Platform/Media/MediaPlayer.hpp"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>

namespace ostrel {

class PlayheadClock final : public QObject {
    Q_OBJECT
public:
    using Now = std::function<std::chrono::steady_clock::time_point()>;

    explicit PlayheadClock(QObject* parent = nullptr, Now now = {});
    ~PlayheadClock() override;

    [[nodiscard]] std::uint64_t ms() const { return m_ms; }
    [[nodiscard]] bool playing() const { return m_playing; }
    // The program length; 0 leaves positions uncapped. Written by the timeline before it follows.
    std::uint64_t durationMs = 0;

    // Follows `player`, replacing the pause callback; following the same player again only
    // replaces the callback. Takes the player's time at once.
    void follow(MediaPlayer& player, std::function<void(std::uint64_t ms)> onPause);
    // Stops following and drops the pin; the shown values stay.
    void stop();
    // Shows `ms` at once and holds it until the player reports within 40 ms of it, for 1.5 s at most.
    void pin(std::uint64_t ms);

    [[nodiscard]] const MediaPlayer* followed() const { return m_player; }

signals:
    void msChanged(std::uint64_t ms);
    void playingChanged(bool playing);

private:
    void note(double seconds);
    void noteStatus(MediaPlayer::Status status);
    void setMs(std::uint64_t ms);

    Now m_now;
    std::uint64_t m_ms = 0;
    bool m_playing = false;
    PlayheadPin m_pinned;
    MediaPlayer* m_player = nullptr;
    MediaPlayer::ObserverId m_token = 0;
    bool m_following = false;
    bool m_wasPlaying = false;
    std::function<void(std::uint64_t)> m_onPause;
};

} // namespace ostrel
