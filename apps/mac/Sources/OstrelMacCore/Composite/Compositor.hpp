// The program compositor of one studio window. The screen feed, the camera feed and the second
// camera feed hand it their frames; each frame is copied once into packed BGRA and, under the
// compositor's one lock, composed with the others into the program picture (layout slots, fit and
// fill, the camera bubble with its shape, outline, shadow, person cutout and background, the
// on-program chat card), which then goes, in this order, to the recorder, the live sink, the
// virtual camera, the per-source files and the preview.
//
// Threads: the frame inputs run on the feeds' capture queues, ingestMicrophone() on the
// microphone's queue, the setters on the main thread; every member takes the lock for what it
// reads or writes, so any thread may call any member. Outputs are called under the lock and must
// never call back into the compositor; their start and stop run outside it. Person masks arrive on
// the person-mask queue and take the lock only to be stored. Once a screen stream has stopped by
// itself, a thread of the compositor's own draws the program frames the screen no longer brings
// (noteScreenStopped). Nothing here throws.
#pragma once

#include "Audio/MicFilter.hpp"
#include "Composite/CutoutLook.hpp"
#include "Composite/CutoutMask.hpp"
#include "Composite/IsoSink.hpp"
#include "Composite/ProgramCanvas.hpp"
#include "Composite/ProgramCommentCard.hpp"
#include "Composite/ProgramCommentRenderer.hpp"
#include "Composite/RecentPeak.hpp"
#include "Encode/CompositorRecorder.hpp"
#include "Platform/Media/MediaTime.hpp"
#include "Studio/BubbleShapeLook.hpp"
#include "Studio/CutoutQuality.hpp"
#include "Studio/FramePicture.hpp"
#include "Studio/LayoutSlot.hpp"
#include "Studio/LiveBubble.hpp"
#include "Studio/OutputFrame.hpp"
#include "Studio/OutputPick.hpp"
#include "Studio/RecordCodec.hpp"
#include "Studio/RecordPace.hpp"
#include "Studio/StudioLayout.hpp"
#include "Takes/BubbleShape.hpp"
#include "Takes/BubbleSidecar.hpp"
#include "Takes/ClickDisplay.hpp"
#include "Takes/ClickSink.hpp"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace ostrel {

class BackgroundLibrary;
class ClickSampler;
class CompositorRecorder;
class LiveFrameSink;
class MicrophoneMonitor;
class PixelBuffer;

class Compositor final : public ClickSink {
public:
    // The data home is OSTREL_HOME (else the user's home) unless given (it holds the background images);
    // the filter is kept for the compositor's whole life (the default one uses NoiseReducer). Every
    // recording it claims uses `recorder` (the FFmpeg writer and the recorder's own limits unless
    // set; tests script a writer there).
    Compositor();
    explicit Compositor(std::unique_ptr<MicFilter> micFilter);
    Compositor(const std::filesystem::path& home, std::unique_ptr<MicFilter> micFilter,
        CompositorRecorder::Options recorder = {});
    ~Compositor() override;
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // The outputs that take program frames, in delivery order.
    enum class Output { preview, record, goLive, virtualCamera };
    static constexpr std::array<Output, 4> allOutputs {Output::preview, Output::record, Output::goLive, Output::virtualCamera};
    [[nodiscard]] static std::string_view rawValue(Output output);

    // A composed picture, tightly packed BGRA.
    struct PreviewImage {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> bgra;
    };
    // What the preview shows: the program picture fitted to a long edge of 960 (never enlarged),
    // and the running count of preview pictures (1 for the first). `cameraOnly`: the picture shows
    // the camera in a layout with nothing of the screen in it (full camera).
    struct PresentedDisplay {
        int width = 0;
        int height = 0;
        std::int64_t frames = 0;
        std::shared_ptr<const PreviewImage> image;
        bool cameraOnly = false;
    };
    struct SecondCameraRetirement {
        std::uint64_t epoch = 0;
        std::optional<PresentedDisplay> picture;
    };

    // --- Frame inputs. Each copies a BGRA buffer (sides 1 to 8192, rows of at least 4 bytes a
    // pixel; anything else is ignored and gives none), composes the program picture and returns
    // the preview picture, none when nothing could be drawn. ---

    // A screen frame. The program frame reaches the outputs only while the capture is not held and
    // the frame is within 2 pixels of the requested capture size (else it counts as a skipped
    // stale capture; it is still previewed).
    [[nodiscard]] std::optional<PresentedDisplay> presentPreview(const PixelBuffer& pixelBuffer,
        const std::optional<std::string>& sourceID, const std::string& label);
    // A screen frame as the stream delivered it, taken at `capturedAt`. The buffer the last screen
    // picture came from, sent again for a new slot of a still screen, is not copied again: that
    // picture stands for the new time, and reaches the outputs only (the preview shows it already).
    [[nodiscard]] std::optional<PresentedDisplay> presentScreen(const PixelBufferRef& pixelBuffer,
        std::chrono::steady_clock::time_point capturedAt, const std::optional<std::string>& sourceID,
        const std::string& label);
    // The preview of the last pictures again, for a change of the studio's settings while no
    // picture comes (a still screen), or for a preview shown again; the outputs get nothing. None
    // without a picture, and while the preview is not shown.
    [[nodiscard]] std::optional<PresentedDisplay> redrawPreview();
    // The screen stream ended by itself (its display or window went away, the desktop closed the
    // cast), `why` in the stream's words; logged. The program's pictures came with the screen's, so
    // from now on, while an output takes them, the compositor keeps their pace itself: the screen's
    // last picture stands for the screen in every slot of the record rate, at the slot's time, as a
    // still screen's stream sends it again. A take then keeps picture and sound to its Stop, and a
    // live program goes on. A screen picture taken after the stop (a new stream) ends it; nothing is
    // sent while the capture is held.
    void noteScreenStopped(const std::string& why);
    // A main camera frame; while a cutout or background is in force it also goes to the person
    // segmentation (outside the lock).
    [[nodiscard]] std::optional<PresentedDisplay> presentCamera(const PixelBuffer& pixelBuffer,
        const std::optional<std::string>& deviceID, const std::string& label);
    // A second camera frame, taken only while `epoch` is the current second-camera epoch.
    [[nodiscard]] std::optional<PresentedDisplay> presentSecondCamera(const PixelBuffer& pixelBuffer,
        std::uint64_t epoch, const std::optional<std::string>& deviceID, const std::string& label);
    // Drops the second camera frame and moves the epoch on; redraws at once when a screen or camera
    // frame is left.
    SecondCameraRetirement retireSecondCamera();

    [[nodiscard]] std::optional<std::string> displaySourceID() const;
    [[nodiscard]] std::string displayLabel() const;
    [[nodiscard]] bool hasDisplayFrame() const;
    [[nodiscard]] std::uint64_t secondCameraEpoch() const;
    [[nodiscard]] bool hasSecondCameraFrame() const;
    [[nodiscard]] std::optional<std::string> cameraDeviceID() const;
    [[nodiscard]] std::optional<std::string> secondCameraDeviceID() const;

    // --- Output and capture settings. ---

    // Whether anything shows the preview (true at creation). While nothing does, no preview is
    // drawn; a screen picture that no output takes either is kept as the stream gave it, uncopied,
    // and copied only when a draw needs it (the preview shown again, an output attached).
    void setPreviewShown(bool shown);
    [[nodiscard]] bool previewShown() const;

    // Holding drops the stored screen frame; while held nothing reaches the recorder, the live
    // sink or the virtual camera (the preview goes on).
    void setCaptureHeld(bool held);
    [[nodiscard]] bool captureHeld() const;
    // Negative sides are stored as 0; a side under 2 turns the staleness test off.
    void setCaptureSize(std::int64_t width, std::int64_t height);
    [[nodiscard]] OutputFrame captureSize() const;
    [[nodiscard]] std::optional<ClickDisplay> captureFrame() const;
    void setCaptureFrame(const std::optional<ClickDisplay>& frame);
    // 1280, 1920, 2560 or 3840; every other number is stored as 1920 (the value at creation).
    void setOutputLongEdge(std::int64_t longEdge);
    [[nodiscard]] std::int64_t outputLongEdge() const;
    [[nodiscard]] OutputPick outputPick() const;
    void setRecordPace(const RecordPace& pace);
    [[nodiscard]] RecordPace recordPace() const;
    // The last composed canvas's own size.
    [[nodiscard]] OutputFrame canvasSize() const;
    [[nodiscard]] std::int64_t skippedStaleCaptures() const;
    [[nodiscard]] std::string backgroundProblem() const;
    // The sentence the cutout controls show while a cutout or background is asked for and no
    // segmentation model is installed; empty otherwise.
    [[nodiscard]] std::string segmentationProblem() const;

    // Accepted deliveries: a count per output and the last 64 in order, oldest first.
    void present(Output output);
    [[nodiscard]] std::vector<Output> presentedOutputs() const;
    [[nodiscard]] std::int64_t presentedCount(Output output) const;

    // --- The camera bubble and its look. Values are clamped, never refused. ---

    void setBubblePoint(double x, double y); // each −1 ... 2, not finite: 1
    void setBubbleSize(double size, bool keepsPoints); // 0.12 ... 0.60, not finite: 0.22
    void setBubblePoints(double points, std::int64_t scale, std::int64_t sourcePixels);
    [[nodiscard]] double bubblePointSize() const;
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
    // A new shape turns the look's cutout on exactly for the cutout shape.
    void setBubbleShape(BubbleShape shape);
    void setCutout(const CutoutLook& look);
    [[nodiscard]] CutoutLook cutoutLook() const;
    [[nodiscard]] CutoutMask cutoutMask() const;
    void setCutoutQuality(CutoutQuality quality);
    [[nodiscard]] CutoutQuality cutoutQuality() const;
    void setSegmentsPeople(bool segments);
    void setLayout(StudioLayout layout);
    [[nodiscard]] StudioLayout layout() const;
    void setCameraEnabled(bool enabled);
    [[nodiscard]] bool isCameraEnabled() const;
    void setBubbleHidden(bool hidden);
    [[nodiscard]] bool isBubbleHidden() const;
    void setCameraMirrored(bool mirrored);
    [[nodiscard]] bool isCameraMirrored() const;
    void setFillsFrame(bool fills);
    [[nodiscard]] bool isFillingFrame() const;
    void setFrame(const FramePicture& picture);
    [[nodiscard]] FramePicture framePicture() const;
    // Where the bubble lay in the last canvas; none when none was drawn.
    [[nodiscard]] std::optional<LayoutSlot> placedBubble() const;
    // The camera frame's size; (0, 0) without one.
    [[nodiscard]] OutputFrame cameraExtent() const;
    // The card drawn over the program from the next frame on; none clears it.
    void setProgramComment(const std::optional<ProgramCommentCard>& card);
    [[nodiscard]] std::int64_t programCommentRenders() const;
    // The camera picture for a floating bubble of slotWidth × slotHeight, mirrored as the program
    // shows it and fitted to `longEdge`, with how to draw it; none without a camera frame.
    struct CameraImage {
        PreviewImage image;
        LiveBubble::Draw draw = LiveBubble::Draw::fill;
    };
    [[nodiscard]] std::optional<CameraImage> copyCameraImage(std::int64_t longEdge, std::int64_t slotWidth,
        std::int64_t slotHeight) const;

    // --- Microphone and system audio. ---

    struct MicrophoneLevel {
        std::int64_t buffers = 0; // non-empty blocks measured
        float peak = 0; // the largest absolute sample so far
        // Whether a status line shows this reading: the first one and every twelfth after it, so
        // the main thread hears of a few readings a second, not of every block.
        [[nodiscard]] bool isShown() const { return buffers == 1 || (buffers > 0 && buffers % 12 == 0); }
        bool operator==(const MicrophoneLevel&) const = default;
    };
    // Filters the block (outside the lock), meters it and every block the filter releases with
    // it, and hands each in order to the recorder, the per-source files, the live session and the
    // microphone test. Returns the meter after the block.
    MicrophoneLevel ingestMicrophone(const std::vector<float>& samples, double sampleRate,
        std::optional<double> capturedAt, const std::optional<std::string>& deviceID, const std::string& label);
    [[nodiscard]] MicrophoneLevel microphoneLevel() const;
    // One more buffer and the larger peak; an empty block changes nothing. Routed nowhere.
    MicrophoneLevel ingestSystemAudio(const std::vector<float>& samples);
    [[nodiscard]] MicrophoneLevel systemAudioLevel() const;
    // What the meters show: the peak of the blocks of the last 0.3 s at `now`, falling back to 0
    // once the sound stops (RecentPeak); `peak` above keeps the largest sample ever measured.
    [[nodiscard]] float recentMicrophoneLevel(std::chrono::steady_clock::time_point now) const;
    [[nodiscard]] float recentSystemAudioLevel(std::chrono::steady_clock::time_point now) const;
    // Switches noise reduction; a real change resets the microphone peak.
    void setMicNoiseReduction(bool on);
    [[nodiscard]] bool micNoiseReduction() const;
    [[nodiscard]] std::string micNoiseReductionProblem() const;
    [[nodiscard]] const std::shared_ptr<MicrophoneMonitor>& microphoneMonitor() const { return m_microphoneMonitor; }

    // --- Live and virtual-camera outputs. ---

    static constexpr std::string_view alreadyPublishing = "a stream is already running. Stop it before starting another.";
    // Attaches and starts the sink; "" on success, alreadyPublishing (nothing changes) while one is
    // attached.
    [[nodiscard]] std::string startPublishing(std::shared_ptr<LiveFrameSink> sink);
    // Detaches the attached sink, if any, and stops it.
    void stopPublishing();
    // Detaches `sink` only when it is the one attached (else false, nothing done), then stops it
    // outside the lock, keeping its last health when `preservingFailure`.
    bool stopPublishing(const std::shared_ptr<LiveFrameSink>& sink, bool preservingFailure);
    // Detaches a sink that stopped running by itself and returns its last message; "" otherwise.
    [[nodiscard]] std::string refreshPublishing();
    [[nodiscard]] std::shared_ptr<LiveFrameSink> publisher() const;
    [[nodiscard]] std::string publishLabel() const; // "Idle" without a sink
    [[nodiscard]] std::string publishMessage() const;
    [[nodiscard]] bool isPublishing() const;
    // Attaches and starts the feed; a different feed attached before is stopped (outside the lock).
    void startVirtualCamera(std::shared_ptr<LiveFrameSink> feed);
    void stopVirtualCamera();
    [[nodiscard]] bool isVirtualCameraRunning() const;

    // --- The recording: claimed once, stopped by one owner. ---

    // Installs a recording of the movie at `url` (the recorder, a new click sampler, no bubble
    // samples, and in a project session the per-source capture `iso` makes, its extra feeds
    // started) unless a recorder is attached (false, nothing changes). Callers test
    // isFinishingRecording() and isRecording() first.
    [[nodiscard]] bool claimEmptyRecording(const std::filesystem::path& url, RecordCodec codec, const IsoSinkFactory& iso = {});
    // Stops the running recording: finishes the movie (bounded by the recorder's limits), writes
    // the recorded clicks into the take's timeline document and the bubble track beside the movie,
    // and returns the movie's path to the caller that owns the stop. Every other caller gets none:
    // after the owner's files are complete while a stop runs, at once otherwise. Blocks; call it
    // off the main thread.
    [[nodiscard]] std::optional<std::filesystem::path> stopRecording();
    [[nodiscard]] bool isRecording() const;
    [[nodiscard]] bool isFinishingRecording() const;
    [[nodiscard]] std::optional<std::filesystem::path> recordingURL() const;
    // The running recorder's failure text; "" when none runs or it is fine.
    [[nodiscard]] std::string recordingFailure() const;
    // The writer's own reason once writing the program movie or a per-source file failed (a full
    // disk); the recording should be stopped. "" otherwise.
    [[nodiscard]] std::string recordingWriteFailure() const;
    // What the last finished recording left: its failure text ("" when it saved cleanly), its
    // writer's own reason when that failed, and the frames its movie holds.
    [[nodiscard]] std::string lastRecordingFailure() const;
    [[nodiscard]] std::string lastRecordingWriteFailure() const;
    [[nodiscard]] std::int64_t lastEncodedFrames() const;
    // The picture clock of the last finished recording at the moment its stop began, in
    // milliseconds: how long the take is; none when it never took a picture.
    [[nodiscard]] std::optional<std::uint64_t> lastRecordingClock() const;
    // The running per-source capture's note, else the one the last capture left; "" when none.
    [[nodiscard]] std::string isoSourceNote() const;
    // The per-source capture of the project session being recorded; none outside one.
    [[nodiscard]] std::shared_ptr<IsoSink> isoSink() const;

    // ClickSink: the picture clock of the running recording, and one pointer sample on it.
    [[nodiscard]] std::optional<std::uint64_t> pictureMilliseconds(std::chrono::steady_clock::time_point now) override;
    void notePointer(const ClickPointer& pointer, const std::vector<ClickDisplay>& displays,
        std::uint64_t milliseconds) override;

private:
    enum class Feed { none, screen, camera, secondCamera };
    // What a draw is for: a new picture goes everywhere; a still screen's repeat to the outputs
    // only; a redraw for the studio's settings to the preview only.
    enum class Draw { everywhere, outputs, preview };
    struct SourceFrame {
        ProgramFrameRef frame;
        std::optional<std::string> id;
        std::string label;
        // When the capture took the picture, in monotonic seconds, when it said.
        std::optional<double> capturedAt;
        // When it reached the compositor, in monotonic seconds.
        double arrivedAt = 0;
    };
    struct Alive;
    struct BubbleGeometry {
        double size = 0.22;
        bool keepFraction = false;
        std::optional<std::int64_t> span;
        std::optional<LayoutSlot> slot;
    };

    [[nodiscard]] std::optional<PresentedDisplay> drawLocked(Feed feed, Draw draw = Draw::everywhere);
    // Whether a recording, a live sink, the virtual camera or a per-source capture takes the
    // program frames.
    [[nodiscard]] bool outputsTakeFramesLocked() const;
    // Copies in the screen picture kept uncopied while nothing took it, if one is.
    void takeKeptScreenLocked();
    // The program's pace while the screen is stopped: the last screen picture to the outputs at
    // each slot of the record rate, until `stop`. Runs on a thread of its own.
    void keepStoppedScreen(std::stop_token stop);
    [[nodiscard]] bool standsInForStoppedScreenLocked() const;
    [[nodiscard]] ProgramFrameRef cameraReadyLocked();
    void setCutoutLocked(const CutoutLook& look, std::optional<BubbleShape> shape);
    [[nodiscard]] bool segmentationNeededLocked() const;
    // When the newest picture a draw caused by `feed` shows was taken, in monotonic seconds: the
    // display's while it keeps coming (a camera draw over it then waits for its next picture),
    // else the camera's; none when the capture did not say.
    [[nodiscard]] std::optional<double> pictureTakenLocked(Feed feed, double now) const;
    [[nodiscard]] double secondsNow() const;
    // Hands the frame to the outputs; `scaled` is left holding the outputs' picture when it had to
    // be scaled to the encoded size.
    void deliverLocked(const ProgramFrame& canvas, std::optional<double> shownAt, ProgramFrame& scaled);
    void writeSourceLocked(Feed feed, bool ready, bool cameraDrawn);
    void presentLocked(Output output);
    void noteBubbleSampleLocked(const MediaTime& time);
    [[nodiscard]] double recordedBubbleSizeLocked() const;
    [[nodiscard]] BubbleGeometry bubbleGeometryLocked(std::int64_t canvasWidth, std::int64_t canvasHeight,
        const ProgramFrame* camera) const;
    // The preview of `canvas`, taken from `encoded` (the outputs' scaled picture, possibly empty)
    // when that one is no smaller than the preview.
    [[nodiscard]] std::optional<PresentedDisplay> previewLocked(const ProgramFrameRef& canvas, const ProgramFrame& encoded);
    // A preview picture to draw into: one of the shelf that nobody holds, else a new one.
    [[nodiscard]] std::shared_ptr<PreviewImage> sparePreviewLocked();

    const std::unique_ptr<MicFilter> m_micFilter;
    const CompositorRecorder::Options m_recorderOptions;
    const std::shared_ptr<MicrophoneMonitor> m_microphoneMonitor;
    const std::unique_ptr<BackgroundLibrary> m_backgrounds;
    const std::shared_ptr<Alive> m_alive;

    mutable std::mutex m_mutex;
    std::array<std::int64_t, 4> m_presentedCounts {};
    std::vector<Output> m_presented; // ring of the last 64
    std::size_t m_presentedNext = 0;
    std::int64_t m_previewCount = 0;
    // Preview pictures drawn over once the views let go of them, so a frame costs no new memory.
    static constexpr std::size_t previewShelfSize = 6;
    std::vector<std::shared_ptr<PreviewImage>> m_previewShelf;
    ProgramFrameRef m_composedFrame;
    std::optional<ProgramCommentCard> m_programComment;
    ProgramCommentRenderer m_programCommentRenderer;
    std::optional<SourceFrame> m_displayFrame;
    // The stream's buffer m_displayFrame was copied from, by its owner, which never stands for
    // another buffer while this is held; empty for a frame that came otherwise.
    std::weak_ptr<const void> m_displaySource;
    // The newest screen picture while neither the preview nor an output took it, not yet copied.
    struct KeptScreen {
        PixelBufferRef buffer;
        std::chrono::steady_clock::time_point capturedAt;
        std::optional<std::string> id;
        std::string label;
    };
    std::optional<KeptScreen> m_keptScreen;
    bool m_previewShown = true;
    // When the screen stream ended by itself (picture clock), until a picture taken later comes.
    std::optional<double> m_screenStoppedAt;
    std::optional<SourceFrame> m_cameraFrame;
    std::optional<SourceFrame> m_secondCameraFrame;
    std::uint64_t m_secondCameraEpoch = 0;
    MicrophoneLevel m_microphone;
    MicrophoneLevel m_systemAudio;
    RecentPeak m_recentMicrophone;
    RecentPeak m_recentSystemAudio;
    StudioLayout m_layout = StudioLayout::pip;
    double m_bubbleX = 1;
    double m_bubbleY = 1;
    double m_bubbleSize = 0.22;
    double m_bubblePoints = 0;
    std::int64_t m_bubblePixelScale = 1;
    std::int64_t m_bubbleSourcePixels = 0;
    BubbleShape m_bubbleShape = BubbleShape::widescreen;
    BubbleShapeLook::Paint m_shapePaint;
    bool m_cameraEnabled = true;
    bool m_bubbleHidden = false;
    bool m_cameraMirrored = false;
    FramePicture m_picture;
    std::int64_t m_outputLongEdge = 1920;
    RecordPace m_pace = RecordPace::standard;
    std::int64_t m_captureWidth = 0;
    std::int64_t m_captureHeight = 0;
    std::optional<ClickDisplay> m_captureFrame;
    std::int64_t m_canvasWidth = 0;
    std::int64_t m_canvasHeight = 0;
    std::optional<LayoutSlot> m_bubbleSlot;
    std::int64_t m_encodedWidth = 0;
    std::int64_t m_encodedHeight = 0;
    CutoutLook m_cutout;
    CutoutMask m_cutoutMask;
    CutoutQuality m_personQuality = CutoutQuality::accurate;
    bool m_segmentPeople = true;
    std::int64_t m_cameraGeneration = 0;
    std::int64_t m_maskGeneration = 0;
    ProgramFrameRef m_preparedCamera;
    std::int64_t m_preparedCameraGeneration = -1;
    std::int64_t m_preparedMaskGeneration = -1;
    double m_preparedFeather = -1;
    std::optional<CutoutLook> m_preparedLook;
    std::int64_t m_segmentationEpoch = 0;
    std::string m_backgroundFailure;
    BorderStamp m_borderStamp;
    std::shared_ptr<LiveFrameSink> m_publisher;
    std::shared_ptr<LiveFrameSink> m_virtualCamera;
    bool m_captureHeld = false;
    std::int64_t m_skippedStaleCaptures = 0;
    std::shared_ptr<CompositorRecorder> m_recorder;
    std::shared_ptr<IsoSink> m_iso;
    // The capture the last stop sealed, until it is finished: its sound files still take the
    // microphone's blocks taken before the stop.
    std::shared_ptr<IsoSink> m_sealedIso;
    // The recorder being finished: it takes the sound captured before its stop that was still on
    // its way.
    std::shared_ptr<CompositorRecorder> m_sealedRecorder;
    std::string m_lastIsoSourceNote;
    std::shared_ptr<ClickSampler> m_clickSampler;
    std::vector<BubbleSample> m_bubbleSamples;
    // An accepted frame of the running recording drew the camera bubble; a take without one gets
    // no bubble track, so the editor shows it no camera lane.
    bool m_recordedBubble = false;
    struct StopGate;
    std::shared_ptr<StopGate> m_stopWaiters;
    bool m_stopping = false;
    std::int64_t m_lastEncodedFrames = 0;
    std::optional<std::uint64_t> m_lastRecordingClock;
    std::string m_lastRecordingFailure;
    std::string m_lastRecordingWriteFailure;
    // Wakes the stopped screen's pacer: the screen stopped, an output was attached.
    std::condition_variable_any m_stoppedScreenWake;
    // Started at the first stop of the screen; last, so it ends before anything it reads.
    std::jthread m_stoppedScreenPacer;
};

} // namespace ostrel
