/*
 * Turns one captured buffer into a list of floats. The buffer's stream description becomes a
 * PCMLayout, then either the first listed buffer or the contiguous data goes through
 * MicrophoneSamples::floats with that layout. No state is kept between calls.
 */
#include "Audio/SystemAudioSamples.hpp"

#include "Audio/MicrophoneSamples.hpp"

#include <algorithm>

namespace ostrel {

PCMLayout SystemAudioSamples::layout(const AudioStreamDescription& description)
{
    return {int(description.bitsPerChannel), std::max(int(description.channelsPerFrame), 1),
        int(description.bytesPerFrame), (description.formatFlags & AudioStreamDescription::isFloatFlag) != 0,
        (description.formatFlags & AudioStreamDescription::isBigEndianFlag) != 0};
}

std::optional<std::vector<float>> SystemAudioSamples::listedFloats(
    const std::vector<AudioDataBuffer>& list, const PCMLayout& layout, bool nonInterleaved)
{
    if (list.empty() || list.front().bytes.empty())
        return std::vector<float>{};
    if (layout.bitsPerChannel < 8 || layout.bitsPerChannel % 8 != 0)
        return std::vector<float>{};
    const auto& bytes = list.front().bytes;
    // Here the first buffer holds a single channel, so the size of one sample is passed
    // explicitly: 32-bit samples give 32 / 8 = 4 bytes, whatever the description's bytes per frame
    // say.
    if (nonInterleaved || list.size() > 1)
        return MicrophoneSamples::floats(bytes, layout, std::size_t(layout.bitsPerChannel / 8));
    return MicrophoneSamples::floats(bytes, layout);
}

static bool isReadable(const AudioSampleBuffer& buffer)
{
    return buffer.isValid && buffer.sampleCount > 0 && buffer.format && buffer.format->bitsPerChannel != 0;
}

std::vector<float> SystemAudioSamples::floats(const AudioSampleBuffer& buffer)
{
    if (!isReadable(buffer))
        return {};
    const PCMLayout pcm = layout(*buffer.format);
    if (buffer.bufferList) {
        const bool nonInterleaved = (buffer.format->formatFlags & AudioStreamDescription::isNonInterleavedFlag) != 0;
        // An empty or unreadable list still yields a value, an empty vector, so the contiguous
        // data below is read only when the buffer has no list.
        if (auto listed = listedFloats(*buffer.bufferList, pcm, nonInterleaved))
            return std::move(*listed);
    }
    if (!buffer.data || buffer.data->empty())
        return {};
    return MicrophoneSamples::floats(*buffer.data, pcm);
}

} // namespace ostrel
