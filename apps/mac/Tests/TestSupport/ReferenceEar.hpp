// What a sound source really heard, on the monotonic clock: a capture session of its own on the
// source, independent of the studio's, whose blocks are placed by their stamps as the recorder
// places the studio's. Tests hold a file's sound against it to tell the file's timing from the
// moment a test's sound reached the sound server. Needs $PULSE_SERVER.
#pragma once

#include "Platform/AudioCapture/AudioCapture.hpp"
#include "Platform/AudioCapture/PulseAudioCapture.hpp"
#include "SinkRecording.hpp"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::testing {

// The level a test's beep passes and its steady tone stays under.
constexpr float beepLevel = 0.35F;

// The first time, at or after `from`, at which the magnitude of 48 kHz mono samples whose first one
// lies at `firstTime` passes `level`; none if never.
[[nodiscard]] std::optional<double> firstLoud(const std::vector<float>& samples, double firstTime, double from,
    float level = beepLevel);

// How long a sound capture may take to deliver its first block: a file may be quiet that long at its
// head (50 ms seen at load 40 on 16 processors), never later.
constexpr double soundOpening = 0.2;

// The stretches, as (start, end) in seconds, of at least `shortest` seconds between `from` and `to`
// over which 48 kHz mono samples whose first one lies at `firstTime` stay under `floor` (as the
// root mean square of each 10 ms): where a file that should carry a tone is silent. Time past the
// last sample is no stretch; a file's length is checked apart.
[[nodiscard]] std::vector<std::pair<double, double>> silences(const std::vector<float>& samples, double firstTime,
    double from, double to, float floor = 0.02F, double shortest = 0.05);

// Of a file's silent stretches, those its source did not carry: less than half of each lies in the
// source's own silences, each widened by `slack` seconds for where the file sits on the clock. A
// test's sound written from a starved process can break off at the source itself; that silence is
// no fault of a file that keeps it.
[[nodiscard]] std::vector<std::pair<double, double>> notAtSource(const std::vector<std::pair<double, double>>& file,
    const std::vector<std::pair<double, double>>& source, double slack = 0.1);

// The stretches as "0.50 to 1.20 s, ..." for a failure message.
[[nodiscard]] std::string describeSilences(const std::vector<std::pair<double, double>>& stretches);

class ReferenceEar {
public:
    explicit ReferenceEar(std::string source = ownSink() + ".monitor", float level = beepLevel);
    ~ReferenceEar();
    ReferenceEar(const ReferenceEar&) = delete;
    ReferenceEar& operator=(const ReferenceEar&) = delete;

    // False when the sound server refused the session.
    [[nodiscard]] bool listening() const { return m_session != nullptr; }
    void stop();
    // The monotonic time of the first beep (a sound past the level) heard at or after `from`.
    [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> beepAfter(std::chrono::steady_clock::time_point from) const;
    // The source's own silences, as silences() finds them in a file, between `from` and `to`
    // seconds after `zero` and in seconds after it.
    [[nodiscard]] std::vector<std::pair<double, double>> silences(std::chrono::steady_clock::time_point zero, double from,
        double to) const;

private:
    PulseAudioCapture m_capture;
    std::unique_ptr<AudioCaptureSession> m_session;
    float m_level;
    mutable std::mutex m_mutex;
    std::optional<std::chrono::steady_clock::time_point> m_first;
    std::vector<float> m_samples;
};

} // namespace ostrel::testing
