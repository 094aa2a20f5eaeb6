// Sound written into a PulseAudio sink from the test itself, 10 ms at a time with a short buffer,
// so that what it writes reaches the sink within a few milliseconds of being asked for: a steady
// 440 Hz tone (or silence), and a loud 1 kHz beep from the next block on when beep() is called.
// Tests that line sound up with pictures use it where a player's start-up delay would blur the
// instant. Runs until destroyed; needs $PULSE_SERVER.
//
// The studio's system sound leaves its own process's playback out; sound that stands for another
// application's is played by a child pacat, fed as the sound goes (so nothing waits in its pipe).
#pragma once

#include "SinkRecording.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::testing {

// Whose playback the server sees.
enum class SoundClient { thisProcess, anotherProcess };

class SoundPulse {
public:
    explicit SoundPulse(std::string sink = ownSink(), float toneAmplitude = 0,
        SoundClient client = SoundClient::thisProcess);
    ~SoundPulse();
    SoundPulse(const SoundPulse&) = delete;
    SoundPulse& operator=(const SoundPulse&) = delete;

    // False when the sound server refused the stream.
    [[nodiscard]] bool isPlaying() const { return m_playing; }
    void beep(std::chrono::milliseconds length = std::chrono::milliseconds(200));

private:
    void run(std::stop_token stop, std::string sink, float toneAmplitude);
    void runElsewhere(std::stop_token stop, std::string sink, float toneAmplitude);
    void fill(std::vector<float>& block, std::int64_t& position, float toneAmplitude);

    std::atomic<bool> m_playing = false;
    std::atomic<bool> m_opened = false;
    std::atomic<int> m_beepBlocks = 0;
    std::jthread m_thread;
};

} // namespace ostrel::testing
