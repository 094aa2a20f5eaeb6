/*
 * Sums per-stream queues of interleaved floats into blocks of the length the caller asks for.
 * Pushing appends to a queue and then trims it; mixing takes from the front of each primed queue,
 * and a stream that filled its whole share goes on to have its lag settled. Queue sizes count
 * values, not frames, so each timing is multiplied by the channel count before it is compared or
 * erased.
 */
#include "Platform/AudioCapture/PlaybackMix.hpp"

#include <algorithm>

namespace ostrel {

PlaybackMix::PlaybackMix(int channels, Timing timing)
    : m_channels(static_cast<std::size_t>(std::max(channels, 1)))
    , m_timing(timing)
{
    // trim() keeps `prime` frames of any queue longer than `most`; a smaller `most` would let it
    // step back past the queue's beginning.
    m_timing.most = std::max(m_timing.most, m_timing.prime);
}

void PlaybackMix::add(std::uint32_t stream)
{
    m_streams.try_emplace(stream);
}

void PlaybackMix::remove(std::uint32_t stream)
{
    m_streams.erase(stream);
}

bool PlaybackMix::has(std::uint32_t stream) const
{
    return m_streams.contains(stream);
}

void PlaybackMix::push(std::uint32_t stream, std::span<const float> samples)
{
    const auto found = m_streams.find(stream);
    if (found == m_streams.end())
        return;
    std::vector<float>& waiting = found->second.waiting;
    // Dividing first rounds down to whole frames: 5 values in stereo give 4, so the channels never
    // swap places in the queue.
    const std::size_t whole = samples.size() / m_channels * m_channels;
    waiting.insert(waiting.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(whole));
    trim(found->second);
}

void PlaybackMix::pushSilence(std::uint32_t stream, std::size_t frames)
{
    const auto found = m_streams.find(stream);
    if (found == m_streams.end())
        return;
    found->second.waiting.resize(found->second.waiting.size() + frames * m_channels, 0.0F);
    trim(found->second);
}

void PlaybackMix::trim(Stream& stream) const
{
    const std::size_t most = m_timing.most * m_channels;
    if (stream.waiting.size() <= most)
        return;
    // Back to the priming: what a stream held beyond it was late already.
    const std::size_t keep = m_timing.prime * m_channels;
    stream.waiting.erase(stream.waiting.begin(), stream.waiting.end() - static_cast<std::ptrdiff_t>(keep));
}

std::vector<float> PlaybackMix::mix(std::size_t frames)
{
    std::vector<float> sum(frames * m_channels, 0.0F);
    for (auto& [id, stream] : m_streams) {
        std::vector<float>& waiting = stream.waiting;
        const std::size_t primedSize = (m_timing.prime + frames) * m_channels;
        if (!stream.primed && waiting.size() < primedSize)
            continue;
        // With a priming of 100 frames and a block of 50, a stream holding 170 loses its oldest
        // 20, gives 50 and keeps 100.
        if (!stream.primed) {
            // Exactly the priming stays behind, so the stream lags the timeline by that and no more.
            waiting.erase(waiting.begin(), waiting.end() - static_cast<std::ptrdiff_t>(primedSize));
            stream.primed = true;
        }
        const std::size_t taken = std::min(waiting.size(), sum.size());
        std::transform(sum.begin(), sum.begin() + static_cast<std::ptrdiff_t>(taken), waiting.begin(), sum.begin(),
            [](float total, float sample) { return total + sample; });
        waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(taken));
        // Ran dry within the block: what it had is already in the sum, and the rest of its share
        // stays silent. The window restarts, as its measure belongs to the old lag.
        if (taken < sum.size()) {
            stream.primed = false;
            stream.windowMixed = 0;
            stream.least = static_cast<std::size_t>(-1);
            continue;
        }
        settle(stream, frames);
    }
    return sum;
}

void PlaybackMix::settle(Stream& stream, std::size_t frames) const
{
    // Taken before the erase below, so `least` never exceeds what is waiting now.
    stream.least = std::min(stream.least, stream.waiting.size() / m_channels);
    stream.windowMixed += frames;
    if (stream.windowMixed < m_timing.window)
        return;
    // With a priming of 100 and a slack of 20, a least of 130 drops 30 frames, while 120 drops
    // none.
    if (stream.least > m_timing.prime + m_timing.slack) {
        const std::size_t extra = (stream.least - m_timing.prime) * m_channels;
        stream.waiting.erase(stream.waiting.begin(), stream.waiting.begin() + static_cast<std::ptrdiff_t>(extra));
    }
    stream.windowMixed = 0;
    stream.least = static_cast<std::size_t>(-1);
}

} // namespace ostrel
