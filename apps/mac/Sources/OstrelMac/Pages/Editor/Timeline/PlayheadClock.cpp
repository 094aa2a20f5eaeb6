/*
 * Each observer tick goes through note(), which applies the length cap and the pin, and ends in
 * setMs(), the one place that changes the position and emits msChanged. The same tick gives the
 * player's status to noteStatus(), which turns a change from playing to stopped into one pause
 * callback.
 */
#include "Pages/Editor/Timeline/PlayheadClock.hpp"

#include "Editor/EditorPlayhead.hpp"
#include "Playback/TakeSpeed.hpp"

namespace ostrel {

PlayheadClock::PlayheadClock(QObject* parent, Now now)
    : QObject(parent), m_now(now ? std::move(now) : Now([] { return std::chrono::steady_clock::now(); }))
{
}

PlayheadClock::~PlayheadClock()
{
    stop();
}

void PlayheadClock::follow(MediaPlayer& player, std::function<void(std::uint64_t ms)> onPause)
{
    m_onPause = std::move(onPause);
    if (m_player == &player && m_following)
        return;
    stop();
    m_player = &player;
    // Taken from the new player, so one that is already paused does not count as a stop on its
    // first tick.
    m_wasPlaying = TakeSpeed::isPlaying(player.status());
    m_token = player.addPeriodicObserver([this](MediaPlayer::ItemId, double seconds) {
        note(seconds);
        // A slot on msChanged may have called stop() during note(), which clears the pointer.
        if (m_player)
            noteStatus(m_player->status());
    });
    m_following = true;
    note(player.currentTime());
}

void PlayheadClock::stop()
{
    if (m_following && m_player)
        m_player->removeObserver(m_token);
    m_following = false;
    m_token = 0;
    m_player = nullptr;
    m_pinned.release();
}

void PlayheadClock::pin(std::uint64_t ms)
{
    m_pinned.hold(ms, m_now());
    setMs(ms);
}

void PlayheadClock::note(double seconds)
{
    const auto observed = EditorPlayhead::ms(seconds, durationMs);
    setMs(m_pinned.shown(observed, m_now()));
}

void PlayheadClock::noteStatus(MediaPlayer::Status status)
{
    const bool now = TakeSpeed::isPlaying(status);
    if (now != m_playing) {
        m_playing = now;
        emit playingChanged(now);
    }
    if (!now && m_wasPlaying && m_player) {
        // Reads the resting position first, so the callback gets that and not the last tick's.
        note(m_player->currentTime());
        if (m_onPause)
            m_onPause(m_ms);
    }
    m_wasPlaying = now;
}

void PlayheadClock::setMs(std::uint64_t ms)
{
    if (ms == m_ms)
        return;
    m_ms = ms;
    emit msChanged(ms);
}

} // namespace ostrel
