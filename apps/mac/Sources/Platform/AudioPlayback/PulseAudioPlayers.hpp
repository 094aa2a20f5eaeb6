// Audio playback on the PulseAudio server ($PULSE_SERVER, else the session's; PipeWire's PulseAudio
// server too): the file is decoded whole to mono 48 kHz floats when opened, and played from a
// thread of its own through a simple playback stream on the default sink.
#pragma once

#include "Platform/AudioPlayback/AudioPlayback.hpp"

namespace ostrel {

class PulseAudioPlayers final : public AudioPlayers {
public:
    [[nodiscard]] std::unique_ptr<AudioPlayback> open(const std::filesystem::path& file, AudioPlaybackEvents events) override;
};

} // namespace ostrel
