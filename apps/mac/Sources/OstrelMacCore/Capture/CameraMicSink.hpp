// The receiver of one start of the camera and microphone feed: both capture sessions of that
// start deliver here, and the sink hands their frames and blocks to the start's two handlers
// while it accepts. A sink belongs to exactly one start; a newer start or a stop retires it, and
// a retired sink drops what still arrives, so late callbacks of an older session are harmless.
//
// The gate guards the flags and the handlers and is never held while a handler runs. Delivery
// of both sessions is serialised (the feed's one capture queue, "com.ostrel.mac.camera"), so a
// camera frame and a microphone block of one start never run at the same time. Any thread.
#pragma once

#include "Capture/CameraSinkDetail.hpp"
#include "Platform/AudioCapture/AudioCapture.hpp"
#include "Platform/CameraCapture/CameraCapture.hpp"

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace ostrel {

class CameraMicSink {
public:
    using CameraHandler = std::function<void(const PixelBufferRef& pixelBuffer)>;
    // Mono samples, their rate in Hz and the capture time of the first, in monotonic seconds.
    using MicrophoneHandler
        = std::function<void(const std::vector<float>& samples, double sampleRate, std::optional<double> capturedAt)>;

    // The rate assumed for a block that names none.
    static constexpr double defaultSampleRate = 48000;

    void setHandlers(CameraHandler onCamera, MicrophoneHandler onMicrophone);

    // Accepting ends and never comes back.
    void retire();
    // In one hold of the gate: false when retired, else accepting from now on. The session of a
    // sink that was retired meanwhile must not be started.
    [[nodiscard]] bool beginAccepting();
    [[nodiscard]] bool isAccepting() const;
    [[nodiscard]] bool isRetired() const;

    // The capture sessions' deliveries; dropped unless accepting.
    void captureCamera(const CameraFrame& frame);
    // The handler runs even for a block that gives no samples.
    void captureMicrophone(const AudioBlock& block);

    // The first channel of a block's interleaved floats; empty for a block without channels.
    [[nodiscard]] static std::vector<float> samples(const AudioBlock& block);
    // A capture time as monotonic seconds.
    [[nodiscard]] static double seconds(std::chrono::steady_clock::time_point time);

private:
    struct Handlers {
        CameraHandler onCamera;
        MicrophoneHandler onMicrophone;
    };

    detail::CameraSinkGate<Handlers> m_gate;
    std::mutex m_queue;
};

} // namespace ostrel
