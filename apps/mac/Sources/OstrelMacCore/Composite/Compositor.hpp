// The program picture's compositor of a studio window. It is called on the capture queues and
// guards all of its state with one lock; these members copy a few fields under it, so any thread
// may call them.
#pragma once

#include "Studio/CutoutQuality.hpp"
#include "Studio/FramePicture.hpp"
#include "Studio/StudioLayout.hpp"

#include <memory>
#include <mutex>
#include <string>

namespace ostrel {

class MicFilter;

class Compositor {
public:
    // Keeps the filter for its whole life; the default makes a new one.
    Compositor();
    explicit Compositor(std::shared_ptr<MicFilter> micFilter);

    // The program layout; a new compositor starts with picture in picture.
    [[nodiscard]] StudioLayout layout() const;
    void setLayout(StudioLayout layout);

    // Whether the camera is drawn; on at the start.
    [[nodiscard]] bool isCameraEnabled() const;
    void setCameraEnabled(bool enabled);

    // The person cutout's level of detail; CutoutQuality::standard at the start.
    [[nodiscard]] CutoutQuality cutoutQuality() const;
    void setCutoutQuality(CutoutQuality quality);

    // The microphone filter's noise-reduction switch and the sentence of its last failure.
    [[nodiscard]] bool micNoiseReduction() const;
    [[nodiscard]] std::string micNoiseReductionProblem() const;
    void setMicNoiseReduction(bool on);
    [[nodiscard]] MicFilter& micFilter() const { return *m_micFilter; }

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

private:
    const std::shared_ptr<MicFilter> m_micFilter;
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
