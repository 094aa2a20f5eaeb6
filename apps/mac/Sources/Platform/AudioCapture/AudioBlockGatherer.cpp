/*
 * Cuts incoming audio into equal blocks. add() fills m_gathering across calls and hands out each
 * block as it fills, while flush() hands out the unfinished rest; both leave an empty block
 * behind, which is how the next add() knows to start a new one.
 */
#include "Platform/AudioCapture/AudioBlockGatherer.hpp"

#include <algorithm>
#include <utility>

namespace ostrel {

// At least 1 each: a zero rate would divide by zero in span(), and a zero block length would leave
// the loop in add() without progress.
AudioBlockGatherer::AudioBlockGatherer(int channels, int sampleRate, std::size_t blockFrames)
    : m_channels(std::max(channels, 1)), m_sampleRate(std::max(sampleRate, 1)), m_blockFrames(std::max<std::size_t>(blockFrames, 1))
{
}

std::chrono::steady_clock::duration AudioBlockGatherer::span(std::size_t frames) const
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(frames) / m_sampleRate));
}

std::vector<AudioBlock> AudioBlockGatherer::add(const float* samples, std::size_t frames, TimePoint capturedAt)
{
    std::vector<AudioBlock> done;
    const auto channels = static_cast<std::size_t>(m_channels);
    std::size_t taken = 0;
    while (taken < frames) {
        if (m_gathering.samples.empty()) {
            m_gathering.channels = m_channels;
            m_gathering.sampleRate = m_sampleRate;
            // With 480-frame blocks at 48000 Hz, a 700-frame piece fills one block stamped
            // capturedAt; the other 220 frames start the next, stamped 10 ms later.
            m_gathering.capturedAt = capturedAt + span(taken);
            m_gathering.samples.reserve(m_blockFrames * channels);
        }
        const std::size_t wanted = m_blockFrames - m_gathering.frameCount();
        const std::size_t piece = std::min(wanted, frames - taken);
        m_gathering.samples.insert(m_gathering.samples.end(), samples + taken * channels,
            samples + (taken + piece) * channels);
        taken += piece;
        if (m_gathering.frameCount() == m_blockFrames)
            done.push_back(std::exchange(m_gathering, AudioBlock {}));
    }
    return done;
}

std::optional<AudioBlock> AudioBlockGatherer::flush()
{
    if (m_gathering.samples.empty())
        return std::nullopt;
    return std::exchange(m_gathering, AudioBlock {});
}

} // namespace ostrel
