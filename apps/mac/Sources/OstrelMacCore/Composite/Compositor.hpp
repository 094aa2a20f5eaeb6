// The program picture's compositor of a studio window. It is called on the capture queues and
// guards all of its state with one lock; these members copy a few fields under it, so any thread
// may call them.
#pragma once

#include "Audio/MicFilter.hpp"
#include "Studio/CutoutQuality.hpp"
#include "Studio/FramePicture.hpp"
#include "Studio/StudioLayout.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class MicrophoneMonitor;

class Compositor {
public:
    // The filter is kept for the compositor's whole life; the default one uses NoiseReducer.
    Compositor();
    explicit Compositor(std::unique_ptr<MicFilter> micFilter);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // The program layout; a new compositor starts with picture in picture.
    [[nodiscard]] StudioLayout layout() const;
    void setLayout(StudioLayout layout);

    // Whether the camera is drawn; on at the start.
    [[nodiscard]] bool isCameraEnabled() const;
    void setCameraEnabled(bool enabled);

    // The person cutout's level of detail; CutoutQuality::standard at the start.
    [[nodiscard]] CutoutQuality cutoutQuality() const;
    void setCutoutQuality(CutoutQuality quality);

    // How the screen frame fills its slot; a new compositor starts with (fill, center, source).
    [[nodiscard]] FramePicture framePicture() const;
    void setFrame(const FramePicture& picture);

    // While set, every camera frame is flipped with CameraMirrorMath::flip.
    [[nodiscard]] bool isCameraMirrored() const;
    void setCameraMirrored(bool mirrored);

    // True while a recorder is installed, and while a live publisher is attached. The recording
    // protocol and the live session report them here.
    [[nodiscard]] bool isRecording() const;
    void setRecording(bool recording);
    [[nodiscard]] bool isPublishing() const;
    void setPublishing(bool publishing);

    // The microphone path. ingestMicrophone() runs on the microphone's capture queue: the block goes
    // through the filter (with no compositor lock held), counts towards the level when the
    // filtered block holds samples, and each resulting buffer (the filter's `preceding` first) goes to the live
    // session's microphone and to the microphone test's monitor.
    struct MicrophoneLevel {
        std::int64_t buffers = 0; // non-empty blocks measured
        float peak = 0; // the largest absolute sample so far
        bool operator==(const MicrophoneLevel&) const = default;
    };
    MicrophoneLevel ingestMicrophone(const std::vector<float>& samples, double sampleRate,
        std::optional<double> capturedAt, const std::optional<std::string>& deviceID, const std::string& label);
    [[nodiscard]] MicrophoneLevel microphoneLevel() const;
    // Switches noise reduction; a real change resets the microphone peak. Never fails.
    void setMicNoiseReduction(bool on);
    [[nodiscard]] bool micNoiseReduction() const;
    [[nodiscard]] std::string micNoiseReductionProblem() const;
    [[nodiscard]] const std::shared_ptr<MicrophoneMonitor>& microphoneMonitor() const { return m_microphoneMonitor; }
    // The running live session's microphone input; none detaches it.
    void setLiveMicrophone(std::shared_ptr<LiveMicrophoneSink> sink);

private:
    const std::unique_ptr<MicFilter> m_micFilter;
    const std::shared_ptr<MicrophoneMonitor> m_microphoneMonitor;
    std::shared_ptr<LiveMicrophoneSink> m_liveMicrophone;
    MicrophoneLevel m_microphone;

    mutable std::mutex m_mutex;
    StudioLayout m_layout = StudioLayout::pip;
    bool m_cameraEnabled = true;
    CutoutQuality m_cutoutQuality = CutoutQuality::standard;
    FramePicture m_framePicture;
    bool m_cameraMirrored = false;
    bool m_recording = false;
    bool m_publishing = false;
};

} // namespace ostrel
