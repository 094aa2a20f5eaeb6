// The sound file of one microphone (or of the system sound) of a project session: AAC at 48 kHz,
// one channel, 128 kb/s in an M4A. Each block is resampled to 48 kHz and placed by its capture time
// on the session's time line, so the file starts at the session's origin and stays in step with
// the other files: a gap before a block is filled with silence, audio for a stretch already written
// is cut away, and a single short piece waits for more audio so the writer gets whole 1024-sample
// chunks while recording.
//
// All state is read and written on the iso media queue (IsoMedia); append() resamples on the
// caller's thread and then enters the queue. finish() blocks and must not be called on the queue.
// Failures are texts in failure() (see the .cpp for when each arises): "writer", "audio add", the
// writer's start error or "start", "audio <error>", "backpressure" (more than 10 s of audio waiting
// for a writer that takes none), "queued", and the finish report of IsoWriterFinish.
#pragma once

#include "Capture/IsoWriting.hpp"
#include "Platform/Media/MediaTime.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class IsoMicrophoneFile {
public:
    static constexpr int fileRate = 48000;
    static constexpr std::size_t chunkSamples = 1024;
    // Audio waiting for the writer beyond this fails the file with "backpressure".
    static constexpr std::int64_t pendingLimit = 10 * fileRate;

    // `origin` (host time of sample position 0) counts when numeric, else zero. Nothing is
    // created on disk until the first block that survives placement.
    IsoMicrophoneFile(std::filesystem::path url, MediaTime origin, IsoWriting writing = {});
    ~IsoMicrophoneFile();
    IsoMicrophoneFile(const IsoMicrophoneFile&) = delete;
    IsoMicrophoneFile& operator=(const IsoMicrophoneFile&) = delete;

    // Mono float samples at `sampleRate` (48 kHz when not finite and positive), the first captured
    // at `capturedAt` on the host clock (none: straight after all audio known so far).
    void append(const std::vector<float>& samples, double sampleRate, std::optional<MediaTime> capturedAt);
    // Writes what it can within the drain limit, drops the rest as "queued", and waits for the
    // file. A file that opened but never wrote a sample is cancelled; one that never opened makes
    // nothing. Once.
    void finish();

    [[nodiscard]] const std::filesystem::path& url() const { return m_url; }
    [[nodiscard]] std::string failure() const;
    [[nodiscard]] bool failed() const;
    // Samples written so far: the file position of the next sample.
    [[nodiscard]] std::int64_t written() const;
    [[nodiscard]] std::int64_t pendingSamples() const;

    // Linear interpolation, each block by itself; empty for rates that are not finite and positive
    // or for no samples; unchanged when the rates differ by less than 1 Hz.
    [[nodiscard]] static std::vector<float> resample(const std::vector<float>& samples, double from, double to);

private:
    struct Piece {
        std::vector<float> samples;
        std::int64_t start = 0;
    };

    void placeLocked(std::vector<float> samples, std::optional<MediaTime> capturedAt);
    void enqueueLocked(std::vector<float> samples, std::int64_t start);
    void trimLocked();
    [[nodiscard]] std::optional<std::int64_t> silenceGapLocked() const;
    void drainLocked();
    [[nodiscard]] bool writeLocked(std::vector<float> samples);
    void open();
    void failLocked(std::string reason);
    [[nodiscard]] std::int64_t pendingLocked() const;

    const std::filesystem::path m_url;
    const MediaTime m_origin;
    const IsoWriting m_writing;
    std::string m_failure;
    std::unique_ptr<AssetWriter> m_writer;
    std::optional<AssetWriter::Input> m_input;
    std::vector<Piece> m_pieces;
    std::int64_t m_written = 0;
    bool m_stopped = false;
    bool m_failed = false;
};

} // namespace ostrel
