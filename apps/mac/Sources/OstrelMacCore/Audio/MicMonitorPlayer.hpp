// "Hear it": one microphone test at a time. The player starts a MicrophoneMonitor, waits five
// seconds on a thread of its own, then on the main thread writes the collected audio to the test
// file and plays it, showing a busy flag and a one-line status. stop() returns to idle from any
// state and deletes the test file. Late results of a stopped test (its wait, its playback events)
// are dropped by a generation counter.
//
// Lives on the main thread: every member is called there; the observer runs there after busy or
// message changed. Make it with make(); playback events hold it weakly.
#pragma once

#include "Platform/AudioPlayback/AudioPlayback.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

namespace ostrel {

class MainExecutor;
class MicrophoneMonitor;

class MicMonitorPlayer : public std::enable_shared_from_this<MicMonitorPlayer> {
public:
    static constexpr double listeningSeconds = 5;
    static constexpr std::string_view listening = "Listening for 5 seconds\u2026";
    static constexpr std::string_view playing = "Playing the microphone test.";
    static constexpr std::string_view couldNotPlay = "The microphone test could not play.";
    static constexpr std::string_view couldNotBePlayed = "The microphone test could not be played.";

    // Sleeps `seconds` unless stopped first; true when the whole time passed.
    using Wait = std::function<bool(double seconds, std::stop_token stop)>;
    [[nodiscard]] static bool sleepFor(double seconds, std::stop_token stop);

    [[nodiscard]] static std::shared_ptr<MicMonitorPlayer> make(
        MainExecutor& main, AudioPlayers& players, Wait wait = &MicMonitorPlayer::sleepFor);
    ~MicMonitorPlayer();
    MicMonitorPlayer(const MicMonitorPlayer&) = delete;
    MicMonitorPlayer& operator=(const MicMonitorPlayer&) = delete;

    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] const std::string& message() const { return m_message; }
    void setObserver(std::function<void()> observer);

    // Ignored while busy.
    void hear(std::shared_ptr<MicrophoneMonitor> monitor);
    void stop();

private:
    MicMonitorPlayer(MainExecutor& main, AudioPlayers& players, Wait wait);
    void play(std::uint64_t generation);
    void playbackEnded(std::uint64_t generation, bool decodeFailed);
    void update(bool busy, std::string_view message);

    MainExecutor& m_main;
    AudioPlayers& m_players;
    Wait m_wait;
    std::function<void()> m_observer;
    bool m_busy = false;
    std::string m_message;
    std::uint64_t m_generation = 0;
    std::jthread m_task;
    std::unique_ptr<AudioPlayback> m_player;
    std::optional<std::filesystem::path> m_file;
    std::shared_ptr<MicrophoneMonitor> m_monitor;
};

} // namespace ostrel
