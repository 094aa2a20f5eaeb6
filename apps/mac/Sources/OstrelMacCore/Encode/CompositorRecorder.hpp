// Writes one program movie: the composed BGRA frames the compositor delivers, letterboxed into
// the size of the first frame (each side rounded down to even), compressed by the media layer's
// VideoEncoder (H.264 or HEVC, zero latency, no frame reordering) and handed unchanged to an MP4
// AssetWriter, with an AAC track built from the microphone blocks, placed on the picture's clock by
// their capture times. Everything opens lazily at the first frame; the picture clock and the
// microphone's capture times are both the monotonic clock.
//
// Threads: append() runs on the capture queues under the compositor's lock, appendMicrophone() on
// the microphone's queue, the encoder's output on its own thread, finish() on a worker; one lock
// guards every field, and it is never held while encoding, sleeping or waiting for the writer.
// Nothing throws: a problem is one short failure text that the latest overwrites ("session -22",
// "pixel", "encode -11", "backpressure", "queued", "finish timed out", ...).
#pragma once

#include "Studio/RecordCodec.hpp"
#include "Platform/Media/AssetWriter.hpp"
#include "Platform/Media/MediaTime.hpp"
#include "Platform/Media/PixelBuffer.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

class PixelBufferPool;
class VideoEncoder;

class CompositorRecorder {
public:
    // Monotonic seconds: the picture clock and the microphone's capture clock.
    using SecondsClock = std::function<double()>;

    static constexpr int audioRate = 48000;
    static constexpr std::size_t pendingLimit = 60; // compressed samples waiting for the writer
    static constexpr std::int64_t waitingAudioLimit = 96000; // two seconds before the writer opens
    static constexpr std::int64_t queuedAudioLimit = 240000; // five seconds once it is open
    static constexpr double drainSeconds = 2.0;
    // How long a stop waits at most for the sound captured before it that is still on its way.
    static constexpr double soundWaitSeconds = 0.5;
    static constexpr std::chrono::seconds defaultFinishWarning {5};
    static constexpr std::chrono::seconds defaultStallLimit {20};

    struct Options {
        SecondsClock clock; // default: the monotonic clock
        AssetWriterFactory writers; // default: the FFmpeg writer
        bool allowsHardware = true;
        // How long the finish waits before noting "finish timed out", and how long the writer may
        // make no progress before it gives up; tests shorten them.
        std::chrono::milliseconds finishWarning = defaultFinishWarning;
        std::chrono::milliseconds stallLimit = defaultStallLimit;
    };

    CompositorRecorder(std::filesystem::path url, RecordCodec codec, int framesPerSecond, bool highQuality,
        bool recordsAudio);
    CompositorRecorder(std::filesystem::path url, RecordCodec codec, int framesPerSecond, bool highQuality,
        bool recordsAudio, Options options);
    ~CompositorRecorder();
    CompositorRecorder(const CompositorRecorder&) = delete;
    CompositorRecorder& operator=(const CompositorRecorder&) = delete;

    // The frame fitted into width × height: scaled by nearest neighbour to keep its aspect, placed
    // at even offsets on opaque black; the frame itself at the same size; none for a side under 2.
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> letterbox(std::span<const std::uint8_t> bgra,
        std::int64_t frameWidth, std::int64_t frameHeight, std::int64_t width, std::int64_t height);
    // Linear interpolation between neighbours; the samples themselves within 1 Hz; empty for bad rates.
    [[nodiscard]] static std::vector<float> resample(const std::vector<float>& samples, double from, double to);
    // Seconds × 1000 rounded; none for an invalid, negative or infinite time.
    [[nodiscard]] static std::optional<std::uint64_t> milliseconds(const MediaTime& time);

    // One composed frame; true when the encoder took it. Without a time the frame is paced to the
    // frame rate on the picture clock, whose zero is the first frame: one frame in each 1/R s slot
    // around the grid of that rate, never two within half a slot; others are refused. Slots that
    // no frame reached before this one (the compositor was held up, the machine was busy) repeat
    // the last picture at their grid times, so the movie keeps its frame count and never stretches.
    // A paced frame is paced and placed on the picture clock by `shownAt`, the monotonic time its
    // picture was captured, as the microphone's blocks are placed by theirs, however long the way
    // from the capture to here took (reading the screen, composing, a starved machine): a late
    // picture is dropped by the pacing or fills its own slot and never moves the picture against
    // the sound, and a draw that brings no newer picture than the last frame's (a camera frame
    // over the same screen) waits for the next one. Without it the frame is paced and placed
    // where it arrived.
    bool append(std::span<const std::uint8_t> bgra, int width, int height, std::optional<MediaTime> at = std::nullopt,
        std::optional<double> shownAt = std::nullopt);
    // One microphone block, mono, with the monotonic time of its first sample when known.
    void appendMicrophone(const std::vector<float>& samples, double sampleRate, std::optional<double> capturedAt);
    // Closes the movie: first, given the monotonic time of the stop, repeats the last picture in
    // every slot up to it (the pictures that were still on their way), so the movie lasts until
    // the stop, and ends the sound there too: the microphone's blocks captured before the stop
    // that are still on their way are waited for (while they keep coming, at most half a second),
    // sound past the stop is cut, and a sound track that falls short of the picture's end (the
    // last blocks' shortfall, or a microphone that went away and did not come back) ends in
    // silence, so picture and sound end within a frame of each other. Then it drains for
    // at most 2 s, waits 5 s before noting "finish timed out", then until the writer completes or
    // gives up after 20 s without progress (keeping the ".part").
    void finish(std::optional<double> heldUntil = std::nullopt);

    [[nodiscard]] const std::filesystem::path& url() const { return m_url; }
    [[nodiscard]] std::int64_t submittedFrames() const;
    [[nodiscard]] std::int64_t encodedFrames() const;
    // Of the submitted frames, the repeats of a last picture for slots no frame reached.
    [[nodiscard]] std::int64_t repeatedFrames() const;
    [[nodiscard]] std::string failure() const;
    // The writer's own reason once it failed making or writing the movie ("take.mp4.part cannot be
    // written: No space left on device", "… cannot be created: Read-only file system"); from then
    // on nothing more is taken. Also the reason once the writer runs out of room on a full disk,
    // while it still takes everything up to the stop (AssetWriter::outOfRoom), and, after the
    // finish, why the movie could not be put in place ("take.mp4 cannot be written: Read-only file
    // system"). Empty otherwise.
    [[nodiscard]] std::string writeFailure() const;
    // The last accepted frame's time plus one frame, in milliseconds; 0 before any.
    [[nodiscard]] std::uint64_t mediaDurationMs() const;
    // The picture clock's zero (monotonic seconds), once the encoder took the first frame.
    [[nodiscard]] std::optional<double> firstPictureTime() const;
    [[nodiscard]] MediaTime acceptedPresentation() const;
    // The encoded picture's size; 0 × 0 before the first frame.
    [[nodiscard]] std::pair<int, int> size() const;

private:
    struct MicPiece {
        std::vector<float> samples;
        std::int64_t start = 0;
    };
    struct WaitingMic {
        std::vector<float> samples;
        std::optional<double> capturedAt;
    };

    [[nodiscard]] bool openSessionLocked(int width, int height);
    void repeatLastPictureLocked(std::int64_t endSlot);
    void holdLastPicture(double until);
    void awaitSoundUntil(double until);
    // The end of the sound placed so far, in samples from the picture clock's zero.
    [[nodiscard]] std::int64_t soundEndLocked() const;
    // At the stop: silence from the end of the sound so far to the end of the picture, and no sound
    // past it.
    void endSoundWithPictureLocked();
    void didEncode(int status, std::optional<EncodedSample> sample);
    [[nodiscard]] bool openWriterLocked(const EncodedSample& sample);
    void drainLocked();
    // True, noting the writer's reason once and closing the recording, when the writer failed.
    [[nodiscard]] bool noteWriterFailedLocked(const char* step);
    void placeLocked(std::vector<float> samples, std::optional<double> capturedAt);
    void enqueueLocked(std::vector<float> samples, std::int64_t start);
    void capWaitingLocked();
    void resolveWaitingLocked();
    void trimPiecesLocked();
    [[nodiscard]] std::optional<std::int64_t> silenceGapLocked() const;
    // Silence over the first stretch of a gap of `gap` samples before the next piece.
    [[nodiscard]] bool writeSilenceLocked(std::int64_t gap);
    void drainAudioLocked();
    [[nodiscard]] bool writeAudioLocked(std::vector<float> chunk);
    [[nodiscard]] std::int64_t queuedAudioLocked() const;

    const std::filesystem::path m_url;
    const RecordCodec m_codec;
    const int m_framesPerSecond;
    const bool m_highQuality;
    const bool m_recordsAudio;
    const SecondsClock m_clock;
    const AssetWriterFactory m_writers;
    const bool m_allowsHardware;
    const std::chrono::milliseconds m_finishWarning;
    const std::chrono::milliseconds m_stallLimit;

    mutable std::mutex m_lock;
    std::int64_t m_submittedFrames = 0;
    std::int64_t m_encodedFrames = 0;
    std::int64_t m_repeatedFrames = 0;
    std::string m_failure;
    std::string m_writeFailure;
    std::unique_ptr<VideoEncoder> m_session;
    std::shared_ptr<PixelBufferPool> m_pixelPool; // BGRA, for a frame that must be letterboxed first
    std::shared_ptr<PixelBufferPool> m_videoPool; // the encoder's '420v'
    std::unique_ptr<AssetWriter> m_writer;
    std::optional<AssetWriter::Input> m_input;
    std::optional<AssetWriter::Input> m_audioInput;
    int m_width = 0;
    int m_height = 0;
    bool m_opened = false;
    std::optional<double> m_origin;
    std::optional<double> m_pictureWall;
    MediaTime m_acceptedStamp = MediaTime::invalid();
    std::optional<double> m_nextRecordTime;
    // The last paced picture and its slot on the grid of the rate.
    PixelBufferRef m_lastPicture;
    std::int64_t m_lastSlot = 0;
    std::deque<EncodedSample> m_pending;
    std::vector<MicPiece> m_pieces;
    std::vector<WaitingMic> m_unresolved;
    std::int64_t m_audioWritten = 0;
    bool m_audioClosed = false;
    bool m_audioSilenceSent = false;
    // Once the stop is known: where the sound ends, in samples; nothing past it is placed.
    std::optional<std::int64_t> m_soundEnd;
    // When the last microphone block came, on the monotonic clock.
    std::optional<double> m_lastMicArrival;
    std::optional<MediaTime> m_sessionStart;
    std::optional<double> m_captureOrigin;
    bool m_closed = false;
};

} // namespace ostrel
