// The system sound of a screen stream, followed by its capture thread once per frame: it runs
// while the configuration asks for it and someone listens. A session that failed to open, or that
// went away (reported to the delegate), is opened again only after the next configuration update;
// sound switched off meanwhile is opened afresh, on the default output of that moment. A session
// that went away with the sound server itself is also opened again, without an update, once the
// server is back and lists a source.
#pragma once

#include "Platform/AudioCapture/AudioCapture.hpp"
#include "Platform/ScreenCapture/ScreenCapture.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace ostrel {

class CaptureDeviceWatch;

class ScreenStreamSound {
public:
    // What the capture thread takes from the callers for one frame.
    struct Request {
        bool wanted = false;
        std::uint64_t updates = 0; // configuration updates so far
        bool switchedOff = false;  // sound was switched off since the last frame
    };

    // `deliver` gets each block, on the sound server's thread; `wake` hears there that the session
    // went away, and on a watch's thread that the sound server came back, so a capture thread
    // asleep on a still picture follows at once.
    explicit ScreenStreamSound(std::function<void(const AudioSampleBuffer&)> deliver, std::function<void()> wake = {});
    ~ScreenStreamSound();
    ScreenStreamSound(const ScreenStreamSound&) = delete;
    ScreenStreamSound& operator=(const ScreenStreamSound&) = delete;

    // On the capture thread only, as the rest.
    void follow(const ScreenCaptureConfiguration& configuration, const Request& request, ScreenStreamOutput* delegate);
    // Ends the running session, as when the stream stops; a failed open still waits for an update.
    void endSession();

private:
    void close();
    // From now on a source the sound server lists or adds (it is back) opens the session again.
    void awaitServer();
    void deliver(AudioBlock&& block) const noexcept;
    // The loss the running session reported, if any; a late word from an earlier session is dropped.
    [[nodiscard]] std::optional<AudioCaptureFailure> takeLoss();

    const std::function<void(const AudioSampleBuffer&)> m_deliver;
    const std::function<void()> m_wake;
    std::mutex m_lossMutex;
    std::optional<std::pair<std::uint64_t, AudioCaptureFailure>> m_loss; // session, why
    std::unique_ptr<AudioCapture> m_capture;
    std::unique_ptr<AudioCaptureSession> m_session;
    std::uint64_t m_sessions = 0; // the number of the latest session
    std::optional<std::uint64_t> m_retryAfter; // configuration updates when it failed
    // A source arrived since the session went away with the server.
    std::atomic<bool> m_serverBack = false;
    // Waits for the server that went away; last, so that it ends before what it reports to.
    std::unique_ptr<CaptureDeviceWatch> m_serverReturn;
};

} // namespace ostrel
