// The program picture's compositor of a studio window. It is called on the capture queues and
// guards all of its state with one lock; these members copy a few fields under it, so any thread
// may call them.
#pragma once

#include "Studio/FramePicture.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class PixelBuffer;

class Compositor {
public:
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

    // --- The camera feeds and the microphone. ---

    // A composed picture, tightly packed BGRA.
    struct PreviewImage {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> bgra;
    };
    // What the preview shows: the program picture fitted to a long edge of 960 (never enlarged),
    // and the running count of preview pictures (1 for the first).
    struct PresentedDisplay {
        int width = 0;
        int height = 0;
        std::int64_t frames = 0;
        std::shared_ptr<const PreviewImage> image;
    };
    struct MicrophoneLevel {
        std::int64_t buffers = 0;
        float peak = 0;
        bool operator==(const MicrophoneLevel&) const = default;
    };
    struct SecondCameraRetirement {
        std::uint64_t epoch = 0;
        std::optional<PresentedDisplay> picture;
    };

    // Copies a BGRA camera frame (sides 1 to 8192, rows of at least 4 bytes a pixel; none at once
    // for anything else), stores it as the camera frame under `deviceID` and `label` and composes
    // the program picture with the camera as the feed that changed. Called on the camera feed's
    // queue.
    [[nodiscard]] std::optional<PresentedDisplay> presentCamera(const PixelBuffer& pixelBuffer,
        const std::optional<std::string>& deviceID, const std::string& label);
    // One block of mono samples of the microphone: a non-empty block counts one buffer and raises
    // the peak to its largest absolute sample; returns the level after the update. Called on the
    // microphone's capture queue.
    MicrophoneLevel ingestMicrophone(const std::vector<float>& samples, double sampleRate,
        std::optional<double> capturedAt, const std::optional<std::string>& deviceID, const std::string& label);
    [[nodiscard]] MicrophoneLevel microphoneLevel() const;
    // Drops the second camera frame and moves the second-camera epoch on; composes the program
    // picture at once when a camera frame is left to draw.
    SecondCameraRetirement retireSecondCamera();
    // Like presentCamera for the second camera, but only while `epoch` is the current
    // second-camera epoch (tested and stored in one hold of the lock); none for a stale epoch.
    [[nodiscard]] std::optional<PresentedDisplay> presentSecondCamera(const PixelBuffer& pixelBuffer,
        std::uint64_t epoch, const std::optional<std::string>& deviceID, const std::string& label);
    [[nodiscard]] std::uint64_t secondCameraEpoch() const;
    [[nodiscard]] bool hasSecondCameraFrame() const;
    // The source of the stored camera frame and of the stored second camera frame.
    [[nodiscard]] std::optional<std::string> cameraDeviceID() const;
    [[nodiscard]] std::optional<std::string> secondCameraDeviceID() const;

    struct StoredFrame {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> bgra;
        std::optional<std::string> deviceID;
        std::string label;
    };

private:
    [[nodiscard]] std::optional<PresentedDisplay> composeLocked();

    mutable std::mutex m_mutex;
    FramePicture m_framePicture;
    bool m_cameraMirrored = false;
    bool m_recording = false;
    bool m_publishing = false;

    std::optional<StoredFrame> m_cameraFrame;
    std::optional<StoredFrame> m_secondCameraFrame;
    std::uint64_t m_secondCameraEpoch = 0;
    std::int64_t m_presentedFrames = 0;
    MicrophoneLevel m_microphone;
};

} // namespace ostrel
