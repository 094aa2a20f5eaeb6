// Compresses BGRA (or already converted '420v') pixel buffers into H.264 or HEVC the way every
// recording of the studio is encoded: in real time (zero latency) with no frame reordering (no
// B-frames), so samples come out in presentation order with their decode time equal to their
// presentation time; at the caller's average bit rate; with a key frame at least every 2 s of
// presentation time; and with the codec's parameter sets in the format description (global
// headers), as an MP4 track needs them.
//
// Backends, tried in this order: VA-API (`h264_vaapi`, `hevc_vaapi`) when a render node under
// /dev/dri opens and takes the size; else libx264 (preset veryfast) or libx265 (preset ultrafast),
// both tuned for zero latency.
//
// Threads: the encoder works on a thread of its own behind a bounded input. encode() only queues
// and refuses a frame at once (statusQueueFull) when the queue is full; the output handler runs on
// the encoder's thread, one sample at a time, in presentation order, and may block (that holds the
// queue full, which is how a slow consumer pushes back). encode(), hasRoom(), completeFrames() and
// invalidate() are safe from any thread except the handler's own. Nothing throws; failures are
// status numbers: 0 is success, the others are FFmpeg's negative error codes or the constants below.
#pragma once

#include "Platform/Media/MediaTime.hpp"
#include "Platform/Media/PixelBuffer.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

enum class VideoCodec { h264, hevc };

// What a decoder needs to know of the samples: the codec, the coded size and the parameter sets
// (an avcC or hvcC record). The format hint of a pass-through writer input.
struct EncodedVideoFormat {
    VideoCodec codec = VideoCodec::h264;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> parameterSets;
    bool operator==(const EncodedVideoFormat&) const = default;
};

// One compressed picture. Its presentation time and duration are the ones its frame was encoded
// with, exactly; the decode time equals the presentation time.
struct EncodedSample {
    std::shared_ptr<const EncodedVideoFormat> format;
    std::vector<std::uint8_t> data;
    MediaTime presentation;
    MediaTime decode;
    MediaTime duration;
    bool isKeyFrame = false;
};

struct VideoEncoderSettings {
    VideoCodec codec = VideoCodec::h264;
    // Even, 2 to 8192 each.
    int width = 0;
    int height = 0;
    // Bits per second, at least 1.
    std::int64_t averageBitRate = 6'000'000;
    // The rate frames come at, for rate control; at least 1.
    int framesPerSecond = 30;
    // Frames that may wait for the encoder before encode() refuses one.
    int queueCapacity = 4;
    // Tests and benchmarks pin the software encoders; the studio lets VA-API go first.
    bool allowsHardware = true;
    // Frames come against a live clock (a recording): on two processors or fewer the software
    // encoders trade analysis for speed to keep up. Background work (a web copy) sets false.
    bool live = true;
};

class VideoEncoder {
public:
    // Called once per compressed sample with status 0, or with a failure status and no sample
    // when the codec fails a frame (the encoder goes on with the next one).
    using Output = std::function<void(int status, std::optional<EncodedSample> sample)>;

    // encode() found the input queue full; try the next frame.
    static constexpr int statusQueueFull = -11;
    // The frame is not BGRA or '420v' of the encoder's size, or its time is not numeric.
    static constexpr int statusBadFrame = -22;
    // completeFrames() or invalidate() has run; no frame is taken any more.
    static constexpr int statusEnded = -32;

    virtual ~VideoEncoder();

    // "h264_vaapi", "libx264", "hevc_vaapi" or "libx265".
    [[nodiscard]] virtual std::string encoderName() const = 0;
    // Complete from the moment the encoder is open.
    [[nodiscard]] virtual std::shared_ptr<const EncodedVideoFormat> format() const = 0;

    // Queues one frame; 0 when it was queued. The buffer is held until the frame is encoded and
    // must not be drawn into meanwhile.
    [[nodiscard]] virtual int encode(PixelBufferRef pixels, MediaTime presentation, MediaTime duration) = 0;
    // Whether encode() would queue a frame now, and how many it would queue.
    [[nodiscard]] virtual bool hasRoom() const = 0;
    [[nodiscard]] virtual int freePlaces() const = 0;
    // Ends the stream: blocks until every queued frame has come out through the handler. After it
    // the encoder takes no frame.
    virtual void completeFrames() = 0;
    // Stops at once: queued frames are dropped and no handler call starts after it returns.
    virtual void invalidate() = 0;
};

struct VideoEncoderOpened {
    std::unique_ptr<VideoEncoder> encoder; // null exactly when status is not 0
    int status = 0;
    std::string error; // what failed, for a writer's error description
};

// Opens an encoder of the first backend that accepts the settings.
[[nodiscard]] VideoEncoderOpened openVideoEncoder(const VideoEncoderSettings& settings, VideoEncoder::Output output);

} // namespace ostrel
