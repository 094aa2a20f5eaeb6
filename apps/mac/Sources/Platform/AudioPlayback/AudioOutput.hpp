// A stream of sound to the system's output whose timing is the player's clock: frames written are
// queued, and the count of frames already heard tells where playback stands. On Linux the stream
// is a PulseAudio playback stream on the default sink (PulseAudioOutputs); tests use
// FakeAudioOutputs, whose hearing moves only when the test says so.
//
// Samples are interleaved 32-bit floats. write() blocks while the stream's buffer is full and is
// called from one thread (the player's sound thread); heardFrames() may be asked from any thread.
// open() gives null when the sound server refuses the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ostrel {

class AudioOutputStream {
public:
    virtual ~AudioOutputStream();
    // Queues `frames` frames; false once the stream failed or was interrupted (then nothing more is
    // heard of what was not queued).
    virtual bool write(const float* interleaved, std::size_t frames) = 0;
    // The frames heard since the stream opened or was last flushed; never more than were written.
    [[nodiscard]] virtual std::uint64_t heardFrames() const = 0;
    // Drops what is queued and not heard yet, and starts the count again at 0. Call it from the
    // writing thread, or while no write is under way.
    virtual void flush() = 0;
    // Makes a blocked or later write() return false at once until flush(): how the player stops its
    // sound thread quickly.
    virtual void interrupt() = 0;
};

class AudioOutputs {
public:
    virtual ~AudioOutputs();
    [[nodiscard]] virtual std::unique_ptr<AudioOutputStream> open(int sampleRate, int channels, const std::string& name) = 0;
};

} // namespace ostrel
