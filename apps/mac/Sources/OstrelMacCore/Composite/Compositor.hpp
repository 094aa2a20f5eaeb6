// The program picture's compositor of a studio window. It is called on the capture queues and
// guards all of its state with one lock; these members copy a few fields under it, so any thread
// may call them.
#pragma once

#include "Audio/MicFilter.hpp"
#include "Studio/RecordCodec.hpp"
#include "Composite/CutoutLook.hpp"
#include "Studio/LayoutSlot.hpp"
#include "Takes/ClickDisplay.hpp"
#include "Studio/BubbleShape.hpp"
#include "Studio/BubbleShapeLook.hpp"
#include "Studio/CutoutQuality.hpp"
#include "Studio/FramePicture.hpp"
#include "Studio/OutputFrame.hpp"
#include "Studio/OutputPick.hpp"
#include "Studio/RecordPace.hpp"
#include "Studio/StudioLayout.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class LiveFrameSink;
class MicrophoneMonitor;
class PixelBuffer;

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

    // The recording of a take: claimed when a take starts and stopped once when it ends. Until
    // the program recorder is built, a claimed recording writes no movie and its stop says so.
    // False, and nothing changes, while a recording runs.
    [[nodiscard]] bool claimEmptyRecording(const std::filesystem::path& movie, RecordCodec codec);
    // Blocks until the recording is finished, so it is called off the main thread; the movie of
    // the recording it stopped, none when nothing was recording.
    [[nodiscard]] std::optional<std::filesystem::path> stopRecording();
    [[nodiscard]] std::optional<std::filesystem::path> recordingURL() const;
    [[nodiscard]] bool isFinishingRecording() const;
    // The last finished recording's failure ("" when it saved cleanly) and its frames.
    [[nodiscard]] std::string lastRecordingFailure() const;
    [[nodiscard]] std::int64_t lastEncodedFrames() const;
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

    // --- The screen feed: frames and system sound, capture hold, capture size, pointer frame,
    // output settings and the attached live output. ---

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

    // Copies a BGRA screen frame (sides 1 to 8192, rows of at least 4 bytes a pixel; none at once
    // for anything else), stores it as the display frame and composes the program frame under
    // `sourceID` and `label`. The program frame reaches the live output only while the capture
    // is not held and the frame has the expected capture size (else it counts as a skipped stale
    // capture). Called on the preview's draw queue.
    [[nodiscard]] std::optional<PresentedDisplay> presentPreview(const PixelBuffer& pixelBuffer,
        const std::optional<std::string>& sourceID, const std::string& label);
    // The source of the last composed screen frame.
    [[nodiscard]] std::optional<std::string> displaySourceID() const;
    [[nodiscard]] std::string displayLabel() const;
    [[nodiscard]] std::int64_t skippedStaleCaptures() const;

    // One more buffer and the larger peak; an empty block changes nothing. Never decays.
    MicrophoneLevel ingestSystemAudio(const std::vector<float>& samples);
    [[nodiscard]] MicrophoneLevel systemAudioLevel() const;

    // Holding also drops the stored screen frame.
    void setCaptureHeld(bool held);
    [[nodiscard]] bool captureHeld() const;
    // Negative sides are stored as 0.
    void setCaptureSize(std::int64_t width, std::int64_t height);
    [[nodiscard]] OutputFrame captureSize() const;
    [[nodiscard]] bool hasDisplayFrame() const;
    [[nodiscard]] std::optional<ClickDisplay> captureFrame() const;
    void setCaptureFrame(const std::optional<ClickDisplay>& frame);

    // 1280, 1920, 2560 or 3840; every other number is stored as 1920 (the value at creation).
    void setOutputLongEdge(std::int64_t longEdge);
    [[nodiscard]] std::int64_t outputLongEdge() const;
    [[nodiscard]] OutputPick outputPick() const;
    void setRecordPace(const RecordPace& pace);
    [[nodiscard]] RecordPace recordPace() const;
    void setVirtualCameraRunning(bool running);
    [[nodiscard]] bool isVirtualCameraRunning() const;

    // Attaching a live output also counts as publishing.
    void attachPublisher(std::shared_ptr<LiveFrameSink> sink);
    [[nodiscard]] std::shared_ptr<LiveFrameSink> publisher() const;
    // Detaches `sink` only when it is the one attached (else false, nothing done), then stops it
    // outside the lock: with the sink's stopPreservingFailure() when `preservingFailure` (a live
    // session stays terminal with its last health), else with stop().
    bool stopPublishing(const std::shared_ptr<LiveFrameSink>& sink, bool preservingFailure);

    // --- The camera feeds. ---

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

    // --- The camera bubble and its look, as the studio's bubble commands set them; they take
    // effect at the next draw. ---

    // Each coordinate clamped to -1 ... 2; a coordinate that is not finite becomes 1.
    void setBubblePoint(double x, double y);
    // Clamped to 0.12 ... 0.60 (0.22 when not finite); unless `keepsPoints`, the size in display
    // points is forgotten.
    void setBubbleSize(double size, bool keepsPoints);
    // A positive finite size in display points with its display's pixel scale (at least 1) and the
    // source's pixel width (at least 0); any other size forgets the points and keeps the scale.
    void setBubblePoints(double points, std::int64_t scale, std::int64_t sourcePixels);
    // The size in display points; 0 while the fraction applies.
    [[nodiscard]] double bubblePointSize() const;
    // Stored clamped (BubbleShapeLook::clamp).
    void setShapePaint(const BubbleShapeLook::Paint& paint);
    struct CameraBubble {
        BubbleShape shape = BubbleShape::widescreen;
        double size = 0.22;
        double x = 1;
        double y = 1;
        BubbleShapeLook::Paint paint;
        bool operator==(const CameraBubble&) const = default;
    };
    [[nodiscard]] CameraBubble cameraBubble() const;
    // The cutout shape switches the look's person cutout on, every other shape off.
    void setBubbleShape(BubbleShape shape);
    void setCutout(const CutoutLook& look);
    [[nodiscard]] CutoutLook cutoutLook() const;
    // The camera stays open but is not drawn.
    void setBubbleHidden(bool hidden);
    [[nodiscard]] bool isBubbleHidden() const;
    // Where the bubble was drawn in the last canvas; none while no bubble is drawn.
    [[nodiscard]] std::optional<LayoutSlot> placedBubble() const;
    // The last composed canvas and the last camera frame; (0, 0) before the first.
    [[nodiscard]] OutputFrame canvasSize() const;
    [[nodiscard]] OutputFrame cameraExtent() const;
    // The last problem with the camera background; empty when there is none.
    [[nodiscard]] std::string backgroundProblem() const;

    struct StoredFrame {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> bgra;
        std::optional<std::string> deviceID;
        std::string label;
    };

private:
    [[nodiscard]] std::optional<PresentedDisplay> composeLocked();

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
    std::optional<std::filesystem::path> m_recordingURL;
    std::string m_lastRecordingFailure;
    std::int64_t m_lastEncodedFrames = 0;
    bool m_publishing = false;

    std::vector<std::uint8_t> m_displayFrame;
    int m_displayWidth = 0;
    int m_displayHeight = 0;
    std::optional<std::string> m_displaySourceID;
    std::string m_displayLabel;
    std::int64_t m_presentedFrames = 0;
    std::int64_t m_skippedStaleCaptures = 0;
    MicrophoneLevel m_systemAudio;
    bool m_captureHeld = false;
    OutputFrame m_captureSize;
    std::optional<ClickDisplay> m_captureFrame;
    std::int64_t m_outputLongEdge = 1920;
    RecordPace m_recordPace = RecordPace::standard;
    bool m_virtualCameraRunning = false;
    std::shared_ptr<LiveFrameSink> m_publisher;

    double m_bubbleX = 1;
    double m_bubbleY = 1;
    double m_bubbleSize = 0.22;
    double m_bubblePoints = 0;
    std::int64_t m_bubblePixelScale = 1;
    std::int64_t m_bubbleSourcePixels = 0;
    BubbleShape m_bubbleShape = BubbleShape::widescreen;
    BubbleShapeLook::Paint m_shapePaint;
    CutoutLook m_cutout;
    bool m_bubbleHidden = false;
    std::optional<LayoutSlot> m_bubbleSlot;
    OutputFrame m_canvas;
    std::string m_backgroundFailure;

    std::optional<StoredFrame> m_cameraFrame;
    std::optional<StoredFrame> m_secondCameraFrame;
    std::uint64_t m_secondCameraEpoch = 0;
};

} // namespace ostrel
