// Audio capture from a PulseAudio server through libpulse's threaded main loop: one connection,
// one main-loop thread and one recording stream per session. The handlers run on the main-loop
// thread while they keep up, and on a delivery thread of the session's for a while after one took
// longer than a block, so that a held-up receiver never holds back the reading. The stream never
// follows the server to another device: when its source goes away the session reports sourceLost
// instead of quietly recording something else, and serverLost when the server itself went away.
// Capture times come from AudioCaptureClock: anchored on the first block's arrival and advanced
// by the sample count, never from the server's latency reports. System sound without this
// process's playback reads the output's monitor only for its pace and times, and delivers in its
// place what PulseOtherPlayback sums of the other clients' playback.
#pragma once

#include "Platform/AudioCapture/AudioCapture.hpp"

#include <string>

namespace ostrel {

class PulseAudioCapture final : public AudioCapture {
public:
    // `server` is a PulseAudio server address; empty takes $PULSE_SERVER or the user's server.
    explicit PulseAudioCapture(std::string server = {});

    AudioCaptureOpened open(const AudioCaptureSource& source, const AudioCaptureFormat& format,
        AudioCaptureHandlers handlers) override;

private:
    std::string m_server;
};

} // namespace ostrel
