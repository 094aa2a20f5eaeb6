// Writes one movie (MP4) or sound file (M4A) from timed media: every take, per-source file, web copy
// and export the studio encodes itself reaches disk through it. The order of use:
//   1. make the writer for its output path (the factory fails when the file cannot be created);
//   2. add its inputs (at most one of each kind);
//   3. startWriting(), then startSession(at:) with the source time the file's time line starts at;
//   4. append media to an input while isReadyForMoreMediaData(input) is true;
//   5. markAsFinished() on each input, then finishWriting(stallLimit, completion); or cancelWriting().
//
// Inputs:
// - video from pixel buffers: BGRA buffers at the input's size with their presentation times,
//   encoded on the writer's side by a VideoEncoder (H.264 or HEVC, the settings' average bit rate,
//   zero latency, no B-frames, a key frame every 2 s);
// - video pass-through: compressed samples (a VideoEncoder's output) written unchanged; the format
//   hint describes them (give the first sample's format);
// - AAC: 32-bit float chunks of at most 1024 samples per channel at the input's rate (48 kHz unless
//   set), interleaved when the input has two channels, each with the exact presentation time of
//   its first sample, re-framed into AAC's 1024-sample frames and encoded at the input's rate,
//   channels (one unless set) and bit rate (128 kb/s). Chunks are expected back to back; a gap is
//   filled with silence and a stretch already written is cut off the next chunk.
// Media presented before the session start is dropped; times are written relative to it.
//
// Crash safety: the media goes to "<name>.part" as fragmented MP4, flushed to disk about once a
// second, so a crash leaves a file that plays up to its last fragment. finishWriting() writes that
// file's trailer, then copies its streams (no re-encoding) into "<name>" with the index before the
// media (fast start) and removes the ".part". MovieSalvage::finalize() does the same for a ".part"
// a crash left behind.
//
// Threads: encoding and muxing run on the writer's own threads, never the caller's. append…() only
// queue; isReadyForMoreMediaData(input) is true while that input's bounded queue has room, so a
// caller that finds an input not ready keeps its media and tries again later ("backpressure" and
// "queued" in the callers' words). Every member is safe from any thread; nothing throws. The
// completion handler runs on one of the writer's threads and must not destroy the writer inside.
//
// Status numbers, as callers report them: 0 unknown (not started), 1 writing, 2 completed, 3 failed,
// 4 cancelled. A failed writer's errorDescription() says why, and it refuses every append. When
// what failed was writing to the ".part" (a full disk: "… cannot be written: No space left on
// device"), finishWriting() still makes the output from the fragments already on disk, and the
// status stays failed.
//
// A full disk: a writer asked to (holdRoomForFinish) holds room on the volume ahead of the ".part"
// for what its finish writes, and once the volume cannot give it more, outOfRoom() says so while
// the writer still takes media. A caller that stops then keeps everything it appended; one that
// records on fills that room too, and its writes fail as above. The tracks are written interleaved
// by time, so the fragments a failed write leaves end their picture and sound together.
#pragma once

#include "Platform/Media/MediaTime.hpp"
#include "Platform/Media/PixelBuffer.hpp"
#include "Platform/Media/VideoEncoder.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class PixelBufferPool;

enum class AssetFileType { mp4, m4a };

enum class AssetWriterStatus : int { unknown = 0, writing = 1, completed = 2, failed = 3, cancelled = 4 };

struct VideoInputSettings {
    VideoCodec codec = VideoCodec::h264;
    // Even, 2 to 8192 each.
    int width = 0;
    int height = 0;
    std::int64_t averageBitRate = 6'000'000;
    // The rate frames come at at most, for rate control and the last frame's duration.
    int framesPerSecond = 30;
    // VA-API first when true; tests pin the software encoders.
    bool allowsHardware = true;
    // Frames come against a live clock; false for work made in the background (see
    // VideoEncoderSettings::live).
    bool live = true;
};

struct AudioInputSettings {
    int sampleRate = 48000;
    int channels = 1;
    std::int64_t bitRate = 128'000;
};

class AssetWriter {
public:
    // An input's number: the order it was added in, from 0.
    using Input = int;

    // The ".part" beside an output: "take.mp4" → "take.mp4.part".
    [[nodiscard]] static std::filesystem::path partPath(const std::filesystem::path& output);

    virtual ~AssetWriter();

    [[nodiscard]] virtual const std::filesystem::path& outputURL() const = 0;
    [[nodiscard]] virtual AssetFileType fileType() const = 0;

    // None when the input cannot be added: writing has started, the kind is there already, an M4A
    // gets a video input, or the settings cannot be encoded (a side below 2 or odd).
    [[nodiscard]] virtual std::optional<Input> addVideoInput(const VideoInputSettings& settings) = 0;
    [[nodiscard]] virtual std::optional<Input> addVideoPassthroughInput(const EncodedVideoFormat& formatHint) = 0;
    [[nodiscard]] virtual std::optional<Input> addAudioInput(const AudioInputSettings& settings) = 0;

    // Before startWriting(), by a caller that stops its recording once outOfRoom() speaks (the
    // studio's takes): the writer then holds room for its finish. Others hold none, so the room
    // one take holds on a nearly full disk is not taken by the files written beside it.
    virtual void holdRoomForFinish() = 0;

    // Opens the encoders and writes the header of the ".part". False, with the status failed and
    // the reason in errorDescription(), when that cannot be done or no input was added.
    [[nodiscard]] virtual bool startWriting() = 0;
    // The source time the file's time line starts at; once, after startWriting(). Appends before
    // it are refused.
    virtual void startSession(MediaTime sourceTime) = 0;

    [[nodiscard]] virtual bool isReadyForMoreMediaData(Input input) const = 0;
    // Each returns false, keeping nothing, when the input is not ready, the kind is wrong, the
    // session has not started, the input was marked finished or the writer is not writing; the
    // status tells a full queue (still writing) from a failed writer.
    [[nodiscard]] virtual bool appendPixelBuffer(Input input, PixelBufferRef pixels, MediaTime presentation) = 0;
    [[nodiscard]] virtual bool appendSample(Input input, EncodedSample sample) = 0;
    [[nodiscard]] virtual bool appendAudio(Input input, std::vector<float> samples, MediaTime presentation) = 0;
    // BGRA buffers of a pixel input's size, to fill and hand back through appendPixelBuffer;
    // null for other inputs.
    [[nodiscard]] virtual std::shared_ptr<PixelBufferPool> pixelBufferPool(Input input) const = 0;

    virtual void markAsFinished(Input input) = 0;

    // Writes what is queued, ends the file and runs `completion` once: when the output is complete
    // (status completed), when a step failed (status failed, errorDescription() set), or when
    // nothing moved for `stallLimit` (finishStalled() true, the status as it was, the ".part" kept
    // for recovery). Inputs not marked finished are marked now. Called once.
    virtual void finishWriting(std::chrono::milliseconds stallLimit, std::function<void()> completion) = 0;
    // Stops at once, drops what is queued and removes the ".part" and the output. Status cancelled.
    virtual void cancelWriting() = 0;

    // Once the volume has room for little more than the finish (a full disk) of a writer that holds
    // room for it: the reason, in the words of a write that failed ("take.mp4.part cannot be
    // written: No space left on device"). Appends are still taken and the finish completes the
    // movie. Empty otherwise.
    [[nodiscard]] virtual std::string outOfRoom() const = 0;

    [[nodiscard]] virtual AssetWriterStatus status() const = 0;
    // Empty unless the writer failed.
    [[nodiscard]] virtual std::string errorDescription() const = 0;
    [[nodiscard]] virtual bool finishStalled() const = 0;
};

// Makes a writer for `output`: null when the ".part" cannot be created there (a missing folder, no
// right to write), with the system's reason in `error`. Any file already at the ".part" is replaced.
using AssetWriterFactory = std::function<std::unique_ptr<AssetWriter>(const std::filesystem::path& output,
    AssetFileType type, std::string& error)>;

// The writer on FFmpeg's muxers and encoders.
[[nodiscard]] AssetWriterFactory standardAssetWriters();

} // namespace ostrel
