// Sound output on the PulseAudio server ($PULSE_SERVER, else the session's; PipeWire's PulseAudio
// server too): one playback stream on the default sink with a short server buffer. The heard count
// is what was written less the server's latency, measured after each write and carried forward on
// the monotonic clock between writes, so the player's time moves smoothly.
#pragma once

#include "Platform/AudioPlayback/AudioOutput.hpp"

namespace ostrel {

class PulseAudioOutputs final : public AudioOutputs {
public:
    [[nodiscard]] std::unique_ptr<AudioOutputStream> open(int sampleRate, int channels, const std::string& name) override;
};

} // namespace ostrel
