// What a sound source really heard, on the monotonic clock: a capture session of its own on the
// source, independent of the studio's, whose blocks are placed by their stamps as the recorder
// places the studio's. Tests hold a file's sound against it to tell the file's timing from the
// moment a test's sound reached the sound server. Needs $PULSE_SERVER.
#pragma once

#include "Platform/AudioCapture/AudioCapture.hpp"
#include "Platform/AudioCapture/PulseAudioCapture.hpp"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::testing {

// The level a test's beep passes and its steady tone stays under.
constexpr float beepLevel = 0.35F;

// The first time, at or after `from`, at which the magnitude of 48 kHz mono samples whose first one
// lies at `firstTime` passes `level`; none if never.
[[nodiscard]] std::optional<double> firstLoud(const std::vector<float>& samples, double firstTime, double from,
    float level = beepLevel);

class ReferenceEar {
public:
    explicit ReferenceEar(std::string source = "ostrel_null.monitor", float level = beepLevel);
    ~ReferenceEar();
    ReferenceEar(const ReferenceEar&) = delete;
    ReferenceEar& operator=(const ReferenceEar&) = delete;

    // False when the sound server refused the session.
    [[nodiscard]] bool listening() const { return m_session != nullptr; }
    void stop();
    // The monotonic time of the first beep (a sound past the level) heard at or after `from`.
    [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> beepAfter(std::chrono::steady_clock::time_point from) const;

private:
    PulseAudioCapture m_capture;
    std::unique_ptr<AudioCaptureSession> m_session;
    float m_level;
    mutable std::mutex m_mutex;
    std::optional<std::chrono::steady_clock::time_point> m_first;
    std::vector<float> m_samples;
};

} // namespace ostrel::testing
