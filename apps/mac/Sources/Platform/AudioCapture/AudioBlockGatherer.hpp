// Gathers the pieces of audio a sound server hands over, of whatever length its own cycle gives,
// into blocks of one length, each stamped with the capture time of its first frame. A piece
// longer than what a block still lacks is split, its rest starting the next block.
//
// Not thread-safe: one per stream, on the stream's thread.
#pragma once

#include "Platform/AudioCapture/AudioCapture.hpp"

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace ostrel {

class AudioBlockGatherer {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Blocks of `blockFrames` frames (at least 1) of `channels` interleaved samples.
    AudioBlockGatherer(int channels, int sampleRate, std::size_t blockFrames);

    // `frames` frames whose first was captured at `capturedAt`; the blocks they completed.
    [[nodiscard]] std::vector<AudioBlock> add(const float* samples, std::size_t frames, TimePoint capturedAt);
    // The frames gathered so far, as a shorter block (before a hole in the stream); none when
    // nothing waits.
    [[nodiscard]] std::optional<AudioBlock> flush();

private:
    [[nodiscard]] std::chrono::steady_clock::duration span(std::size_t frames) const;

    const int m_channels;
    const int m_sampleRate;
    const std::size_t m_blockFrames;
    AudioBlock m_gathering;
};

} // namespace ostrel
