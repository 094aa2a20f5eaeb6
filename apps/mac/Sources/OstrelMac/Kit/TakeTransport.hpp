// The transport every take player shares (review, editor timeline, library): reverse play by
// exact seeks on a 50 ms ticker at 1×, 2× or 4×, frame steps at the item's own frame interval that
// add up while the player is still seeking, and forward play that starts over at the end. It owns
// no player: each call is handed the one it acts on, and the host keeps that player alive for as
// long as the transport may touch it (declare the player before the transport).
//
// Late work is dropped rather than locked out: a step that waited for a frame rate while the item
// changed returns nothing, and observer callbacks armed before the latest play, reverse, forget,
// new item or rearm see a newer step generation and do nothing. Our player reports "waiting" while
// a paused seek lands, so "started by other means" is read from its rate, not its status.
//
// Main thread only; nothing throws. Frame rates are read from the movie on a worker of the
// transport's own pool, which the destructor waits for.
#pragma once

// The media and edit headers hold C++20 library parts that moc cannot parse; moc needs none of them.
#ifndef Q_MOC_RUN
#include "Platform/Media/MediaPlayer.hpp"
#include "Playback/TakeShuttle.hpp"
#include "Playback/TakeSpeed.hpp"
#include "Playback/TakeStepClock.hpp"
#endif

#include <QObject>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <optional>

class QTimer;

namespace ostrel {

class TakeTransport final : public QObject {
    Q_OBJECT
public:
    using StepDone = std::function<void(std::optional<double> seconds)>;

    explicit TakeTransport(QObject* parent = nullptr);
    ~TakeTransport() override;

    [[nodiscard]] TakeShuttle shuttle() const { return m_shuttle; }

    // Shuttle 0, ticker stopped, player paused; an open run of frame steps survives.
    void pause(MediaPlayer& player);
    // Forward at `rate`, from 0 when the take sits within a frame of its end.
    void play(float rate, MediaPlayer& player);
    // The space bar: pauses a player that plays either way; otherwise plays forward at normal
    // speed. The answer says whether it now plays and, if so, the speed the menu shows.
    [[nodiscard]] TakeSpeedStep pressSpace(float menuRate, MediaPlayer& player);
    // Shuttle forward: 1×, then doubled by each press up to 4×; 1× again while paused or
    // reversing. Returns the rate it now plays at.
    float shuttleForward(MediaPlayer& player);
    // Reverse at −1, or double the reverse speed up to −4; the first tick comes 50 ms later.
    void reverse(MediaPlayer& player);
    // Ends reverse play (shuttle 0, ticker stopped, the player untouched); nothing otherwise.
    void releaseReverse();
    // Stops the ticker always, and ends reverse play; the player is untouched.
    void halt();
    // Voids the current run of frame steps and every callback armed for it.
    void forgetStep();
    // One frame forward or back. `done` gets the time stepped to, or none when no step was made
    // (forward play, the item changed while its frame rate was read, the transport went away).
    // Answers at once once the item's interval is known, else after it has been read.
    void step(bool forward, MediaPlayer& player, StepDone done = {});

    // For the tests and the hosts' diagnostics.
    [[nodiscard]] std::int64_t stepGeneration() const { return m_stepGeneration; }
    [[nodiscard]] double frameInterval() const { return m_frameInterval; }
    [[nodiscard]] bool isTicking() const;
    [[nodiscard]] bool isWatchingSteps() const { return m_stepWatch.has_value(); }
    [[nodiscard]] const TakeStepClock& stepClock() const { return m_stepClock; }

signals:
    void shuttleChanged(ostrel::TakeShuttle shuttle);

private:
    struct StepWatch {
        MediaPlayer* player = nullptr;
        MediaPlayer::ObserverId token = 0;
    };

    void setShuttle(TakeShuttle shuttle);
    void stopTicker();
    void forgetStepInline();
    void tick();
    void watchStatus(MediaPlayer& player);
    void watchSteps(MediaPlayer& player);
    void disarmSteps();
    void noteStep(double seconds, std::int64_t generation);
    void newItem(MediaPlayer::ItemId item);
    void finishStep(bool forward, MediaPlayer& player, MediaPlayer::ItemId item, const StepDone& done);

    TakeShuttle m_shuttle;
    QTimer* m_ticker;
    std::optional<MediaPlayer::ObserverId> m_playbackWatch;
    double m_reverseAt = 0;
    TakeStepClock m_stepClock;
    std::int64_t m_stepGeneration = 0;
    std::optional<StepWatch> m_stepWatch;
    double m_frameInterval = 1.0 / 30.0;
    bool m_frameReady = false;
    MediaPlayer::ItemId m_framedItem = 0;
    MediaPlayer* m_reversingPlayer = nullptr;
    std::uint64_t m_intervalRead = 0; // raised for each new item, so a late read is not stored
    QThreadPool m_reads;
};

} // namespace ostrel
