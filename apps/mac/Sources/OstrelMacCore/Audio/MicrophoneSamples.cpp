/*
 * Decodes the first sample of each frame of raw PCM into a float. The overload without a stride
 * works one out from the layout and hands over to the other, which checks the layout again because
 * it can also be called directly.
 */
#include "Audio/MicrophoneSamples.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace ostrel {

static bool hasWholeBytes(const PCMLayout& layout)
{
    return layout.bitsPerChannel >= 8 && layout.bitsPerChannel % 8 == 0;
}

std::vector<float> MicrophoneSamples::floats(std::span<const std::uint8_t> pcm, const PCMLayout& layout)
{
    if (!hasWholeBytes(layout))
        return {};
    const auto width = std::size_t(layout.bitsPerChannel / 8);
    std::size_t stride = layout.bytesPerFrame > 0 ? std::size_t(layout.bytesPerFrame) : 0;
    // 16-bit stereo with bytesPerFrame 0 gets 2 × 2 = 4; a channel count of 0 is taken as 1, so
    // the stride stays above zero.
    if (stride < width)
        stride = width * std::size_t(std::max(layout.channels, 1));
    return floats(pcm, layout, stride);
}

std::vector<float> MicrophoneSamples::floats(std::span<const std::uint8_t> pcm, const PCMLayout& layout, std::size_t stride)
{
    // A zero stride would divide by zero in the reserve and keep the loop from advancing.
    if (!hasWholeBytes(layout) || stride == 0)
        return {};
    const auto width = std::size_t(layout.bitsPerChannel / 8);
    if ((layout.isFloat && width != 4) || width > 4)
        return {};
    std::vector<float> result;
    result.reserve(pcm.size() / stride);
    std::array<std::uint8_t, 4> sample{};
    // Ten bytes of 16-bit audio with stride 4 are read at 0, 4 and 8, so the cut-short last frame
    // counts.
    for (std::size_t offset = 0; offset + width <= pcm.size(); offset += stride) {
        std::copy_n(pcm.begin() + std::ptrdiff_t(offset), width, sample.begin());
        if (layout.bigEndian)
            std::reverse(sample.begin(), sample.begin() + std::ptrdiff_t(width));
        if (layout.isFloat) {
            float value = 0;
            std::memcpy(&value, sample.data(), sizeof value);
            result.push_back(value);
            continue;
        }
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < width; ++i)
            bits |= std::uint32_t(sample[i]) << (8 * i);
        // Sign-extend from the top bit of the last byte.
        const unsigned shift = unsigned(32 - 8 * width);
        const auto value = std::int32_t(bits << shift) >> shift;
        // For 16 bits the divisor is 32768: bytes 00 80, low byte first, become -32768 and then
        // -1, and 00 40 become 16384 and then 0.5.
        result.push_back(float(double(value) / double(std::int64_t(1) << (8 * width - 1))));
    }
    return result;
}

} // namespace ostrel
