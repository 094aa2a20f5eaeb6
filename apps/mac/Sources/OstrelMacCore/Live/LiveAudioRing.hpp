// The clock-aligned ring between the microphone's arrival times and the live pipe's steady 10 ms
// reads. Samples sit on a timeline of 48 kHz sample indices: a timed block is placed where its
// capture time says (a gap before it becomes silence, an overlap with audio already placed is
// dropped), untimed blocks go back to back, and a read takes the next 480 timeline samples,
// silence where nothing was placed. The first audio lands 0.06 s after the reader's position,
// unless the ring is anchored: then a timed block lands where its capture time lies after the
// anchor, the reader's first sample standing for the anchor itself, so the sound read out keeps
// its place against pictures timed from the same instant (sound captured before the reader's
// position is dropped); a first block more than a second from that place is never refused but
// placed as in a ring without an anchor, and the later blocks are timed from it. Holds the last
// `capacity` samples; older ones are overwritten.
//
// Never throws. Safe from any thread (one lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

class LiveAudioRing {
public:
    static constexpr std::size_t defaultCapacity = 14400; // 0.3 s
    static constexpr std::int64_t playoutDelaySamples = 2880; // 0.06 s
    static constexpr std::size_t chunkFrames = 480;
    static constexpr double clockJumpSamples = 48000; // 1 s

    explicit LiveAudioRing(std::size_t capacity = defaultCapacity);

    // Ties timeline index 0 to `origin` (monotonic seconds). Only before the first block.
    void anchor(double origin);
    // False, taking nothing, when the block belongs more than a second away from both the write
    // position and the end of the previous capture (the capture clock jumped).
    [[nodiscard]] bool append(const std::vector<float>& block, std::optional<double> capturedAt);
    // The next 480 frames as pipe bytes (LiveAudioFeed::stereoPCM).
    [[nodiscard]] std::string chunk();

    [[nodiscard]] std::int64_t writeIndex() const;
    [[nodiscard]] std::int64_t readIndex() const;
    [[nodiscard]] std::size_t count() const;

private:
    void appendLocked(const float* samples, std::size_t length);
    void appendZerosLocked(std::size_t length);
    void storeLocked(float sample);
    // Whether a first block captured then lands within a second of where the anchor puts it.
    [[nodiscard]] bool nearAnchoredPlace(double capturedAt) const;

    mutable std::mutex m_lock;
    std::vector<float> m_samples;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
    std::int64_t m_writeIndex = playoutDelaySamples;
    std::int64_t m_readIndex = 0;
    std::optional<std::pair<double, std::int64_t>> m_origin; // capture time, timeline index
    std::optional<double> m_captureEndOffset;
    bool m_hasInput = false;
    bool m_anchored = false;
};

} // namespace ostrel
