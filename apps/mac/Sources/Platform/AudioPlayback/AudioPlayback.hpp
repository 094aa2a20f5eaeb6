// Plays a short audio file on the system's sound output: the microphone test's playback. On Linux
// the file is decoded with FFmpeg's libraries and played on the PulseAudio server's default sink
// (PulseAudioPlayers); tests use FakeAudioPlayers.
//
// open() throws MediaReadError when the file cannot be opened or decoded. A playback's events arrive
// on any thread, at most one of them, and never after stop() has returned.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace ostrel {

struct AudioPlaybackEvents {
    std::function<void(bool successfully)> finished;
    std::function<void()> decodeError;
};

class AudioPlayback {
public:
    virtual ~AudioPlayback();
    // Starts playing; false when the sound output refuses.
    [[nodiscard]] virtual bool play() = 0;
    // Ends playback at once; safe to call again.
    virtual void stop() = 0;
};

class AudioPlayers {
public:
    virtual ~AudioPlayers();
    [[nodiscard]] virtual std::unique_ptr<AudioPlayback> open(const std::filesystem::path& file, AudioPlaybackEvents events) = 0;
};

} // namespace ostrel
