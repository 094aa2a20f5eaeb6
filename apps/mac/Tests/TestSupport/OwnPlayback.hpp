// The studio's own playback as its players and its microphone test make it: a steady 440 Hz tone of
// amplitude 0.5, written from this process through the studio's own output stream on the default
// sink until destroyed. Tests hold what the studio records as system sound against it. Needs
// $PULSE_SERVER.
#pragma once

#include <memory>
#include <thread>

namespace ostrel {
class AudioOutputStream;
}

namespace ostrel::testing {

class OwnPlayback {
public:
    OwnPlayback();
    ~OwnPlayback();
    OwnPlayback(const OwnPlayback&) = delete;
    OwnPlayback& operator=(const OwnPlayback&) = delete;

    // False when the sound server refused the stream.
    [[nodiscard]] bool isPlaying() const { return m_stream != nullptr; }

private:
    std::unique_ptr<AudioOutputStream> m_stream;
    std::jthread m_thread;
};

} // namespace ostrel::testing
