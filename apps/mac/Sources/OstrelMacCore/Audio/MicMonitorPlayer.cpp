/*
 * Runs a microphone test as a chain of steps: hear() begins the monitor and starts a waiting
 * thread, which posts play(), whose playback events post playbackEnded(). Each posted step carries
 * the generation it was made under and returns at once if m_generation has moved on. stop() is the
 * shared cleanup that a new test, a failure and a normal end all pass through.
 */
#include "Audio/MicMonitorPlayer.hpp"

#include "Audio/MicrophoneMonitor.hpp"
#include "Audio/PublishError.hpp"
#include "Support/MainExecutor.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace ostrel {

bool MicMonitorPlayer::sleepFor(double seconds, std::stop_token stop)
{
    // The mutex and condition are local and the predicate is constantly false, so spurious wakeups
    // cannot shorten the wait; only the timeout or the stop token ends it.
    std::mutex lock;
    std::condition_variable_any wake;
    std::unique_lock held(lock);
    (void)wake.wait_for(held, stop, std::chrono::duration<double>(seconds), [] { return false; });
    return !stop.stop_requested();
}

std::shared_ptr<MicMonitorPlayer> MicMonitorPlayer::make(MainExecutor& main, AudioPlayers& players, Wait wait)
{
    return std::shared_ptr<MicMonitorPlayer>(new MicMonitorPlayer(main, players, std::move(wait)));
}

MicMonitorPlayer::MicMonitorPlayer(MainExecutor& main, AudioPlayers& players, Wait wait)
    : m_main(main), m_players(players), m_wait(std::move(wait))
{
}

MicMonitorPlayer::~MicMonitorPlayer()
{
    // Dropped first, because stop() calls update(), which must not notify anyone from a player
    // being destroyed.
    m_observer = nullptr;
    stop();
}

void MicMonitorPlayer::setObserver(std::function<void()> observer)
{
    m_observer = std::move(observer);
}

void MicMonitorPlayer::update(bool busy, std::string_view message)
{
    if (busy == m_busy && message == m_message)
        return;
    // Both values are set before the observer runs, so it reads a matching pair.
    m_busy = busy;
    m_message = message;
    if (m_observer)
        m_observer();
}

void MicMonitorPlayer::hear(std::shared_ptr<MicrophoneMonitor> monitor)
{
    if (m_busy || !monitor)
        return;
    stop();
    m_monitor = std::move(monitor);
    m_monitor->begin();
    update(true, listening);
    // Read after stop() above, which raises the number; an earlier copy would make play() drop
    // this test.
    const std::uint64_t generation = m_generation;
    std::weak_ptr<MicMonitorPlayer> weak = weak_from_this();
    // The thread works on copies and a weak pointer, so it neither touches members nor keeps the
    // player alive.
    m_task = std::jthread([wait = m_wait, main = &m_main, weak, generation](std::stop_token stop) {
        try {
            if (!wait(listeningSeconds, stop))
                return;
            main->post([weak, generation] {
                if (auto self = weak.lock())
                    self->play(generation);
            });
        } catch (const std::exception&) {
            // A wait that cannot run ends the test as a stop would: quietly.
        }
    });
}

void MicMonitorPlayer::play(std::uint64_t generation)
{
    if (generation != m_generation || !m_monitor)
        return;
    try {
        // Stored in m_file at once, so that stop() deletes the file even if opening or playing it
        // fails.
        m_file = m_monitor->finish();
        std::weak_ptr<MicMonitorPlayer> weak = weak_from_this();
        MainExecutor* main = &m_main;
        AudioPlaybackEvents events;
        // The flag is ignored: a finish of either kind ends with an empty message, while a decode
        // error leaves couldNotBePlayed.
        events.finished = [weak, main, generation](bool) {
            main->post([weak, generation] {
                if (auto self = weak.lock())
                    self->playbackEnded(generation, false);
            });
        };
        events.decodeError = [weak, main, generation] {
            main->post([weak, generation] {
                if (auto self = weak.lock())
                    self->playbackEnded(generation, true);
            });
        };
        m_player = m_players.open(*m_file, std::move(events));
        if (!m_player->play())
            throw PublishError(std::string(couldNotPlay));
        update(true, playing);
    } catch (const PublishError& error) {
        // stop() comes first because it blanks the message that the next line sets.
        stop();
        update(false, error.what());
    } catch (const std::exception&) {
        stop();
        update(false, couldNotBePlayed);
    }
}

void MicMonitorPlayer::playbackEnded(std::uint64_t generation, bool decodeFailed)
{
    if (generation != m_generation)
        return;
    stop();
    if (decodeFailed)
        update(false, couldNotBePlayed);
}

void MicMonitorPlayer::stop()
{
    // Raised before anything else, since a play() already posted can no longer be recalled by
    // stopping the thread.
    ++m_generation;
    if (m_task.joinable()) {
        // The request wakes sleepFor(), so the join does not sit out the rest of the five seconds.
        m_task.request_stop();
        m_task.join();
    }
    if (m_monitor) {
        m_monitor->cancel();
        m_monitor.reset();
    }
    if (m_player) {
        m_player->stop();
        m_player.reset();
    }
    if (m_file) {
        std::error_code ignored;
        std::filesystem::remove(*m_file, ignored);
        m_file.reset();
    }
    update(false, "");
}

} // namespace ostrel
