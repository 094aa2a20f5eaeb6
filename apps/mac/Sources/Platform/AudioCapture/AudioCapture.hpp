// Recording from the sound server: a microphone (a PulseAudio source, by its stable source name,
// or the server's default source) or the system sound (what the server's default output plays,
// with or without this process's own playback). A session is opened paused, so the caller can finish wiring before the first block,
// then started; it delivers blocks of 32-bit float samples, interleaved, stamped with the
// monotonic time of their first sample, on a thread of its own.
//
// open() blocks for up to a few seconds while it reaches the server: call it off the main thread.
// Nothing throws; failures are values. The Linux backend is PulseAudioCapture (works against
// PipeWire's PulseAudio server too); FakeAudioCapture serves tests.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

enum class AudioCaptureKind { microphone, systemSound };

struct AudioCaptureSource {
    AudioCaptureKind kind = AudioCaptureKind::microphone;
    // The PulseAudio source name of a microphone; empty for the server's default source. Not
    // used for the system sound.
    std::string name;
    // For the system sound: only what the other clients of the output play, so that the studio's
    // own playback (a microphone test, a player) stays out of what it records. Silence at the same
    // pace while no other client plays.
    bool excludesCurrentProcessAudio = false;
    bool operator==(const AudioCaptureSource&) const = default;
};

// What the caller wants delivered; 0 takes the device's own rate or channel count, anything
// else makes the server convert.
struct AudioCaptureFormat {
    int sampleRate = 0;
    int channels = 0;
    bool operator==(const AudioCaptureFormat&) const = default;
};

struct AudioBlock {
    std::vector<float> samples; // interleaved, `channels` values per frame
    int channels = 1;
    int sampleRate = 48000;
    std::chrono::steady_clock::time_point capturedAt; // when its first frame was captured

    [[nodiscard]] std::size_t frameCount() const;
};

enum class AudioCaptureFailure {
    serverUnavailable, // no sound server answers
    accessDenied,      // the server refused this user
    sourceMissing,     // no source (or output) of that name
    sourceLost,        // the device went away while recording
    serverLost,        // the sound server went away while recording (it may come back)
    streamFailed,      // the server refused the recording stream
};

// The sentence for a failure, for logs and status lines.
[[nodiscard]] std::string audioCaptureFailureText(AudioCaptureFailure failure);

struct AudioCaptureHandlers {
    // Each block in capture order, on the session's thread.
    std::function<void(AudioBlock&&)> onBlock;
    // At most once, on the session's thread; no block follows it. Not called for stop().
    std::function<void(AudioCaptureFailure)> onFailure;
};

class AudioCaptureSession {
public:
    // Implementations stop the session when destroyed.
    virtual ~AudioCaptureSession();

    // The source actually recorded (a default resolved to its name) and its description.
    [[nodiscard]] virtual std::string sourceName() const = 0;
    [[nodiscard]] virtual std::string description() const = 0;
    // The format the blocks come in.
    [[nodiscard]] virtual int sampleRate() const = 0;
    [[nodiscard]] virtual int channels() const = 0;

    // Blocks start to flow. Calling it again does nothing.
    virtual void start() = 0;
    // No handler runs once stop() returns. Idempotent; any thread except the session's own (a
    // handler must never stop its own session).
    virtual void stop() = 0;
};

struct AudioCaptureOpened {
    std::unique_ptr<AudioCaptureSession> session; // null exactly when `failure` is set
    std::optional<AudioCaptureFailure> failure;
};

class AudioCapture {
public:
    virtual ~AudioCapture();

    [[nodiscard]] virtual AudioCaptureOpened open(const AudioCaptureSource& source, const AudioCaptureFormat& format,
        AudioCaptureHandlers handlers) = 0;

    // The sound server of this session ($PULSE_SERVER, else the user's own).
    [[nodiscard]] static std::unique_ptr<AudioCapture> makeStandard();
};

} // namespace ostrel
