// A block of captured audio as a capture backend hands it over: the stream description of its
// format, the audio buffer list (one buffer for interleaved audio, one per channel for planar
// audio) and the contiguous data the block holds. Either part may be missing, as it may be on a
// capture system that gives one but not the other. Plain value; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

struct AudioStreamDescription {
    // Bits of formatFlags.
    static constexpr std::uint32_t isFloatFlag = 1U << 0;
    static constexpr std::uint32_t isBigEndianFlag = 1U << 1;
    static constexpr std::uint32_t isNonInterleavedFlag = 1U << 5;

    double sampleRate = 0;
    std::uint32_t formatFlags = 0;
    std::uint32_t bytesPerFrame = 0;
    std::uint32_t channelsPerFrame = 0;
    std::uint32_t bitsPerChannel = 0;
    bool operator==(const AudioStreamDescription&) const = default;
};

struct AudioDataBuffer {
    std::uint32_t channels = 0;
    std::vector<std::uint8_t> bytes; // empty: the buffer has no data
    bool operator==(const AudioDataBuffer&) const = default;
};

struct AudioSampleBuffer {
    bool isValid = true;
    std::int64_t sampleCount = 0; // frames
    std::optional<AudioStreamDescription> format; // none: no format or no audio stream description
    std::optional<std::vector<AudioDataBuffer>> bufferList; // none: the list cannot be had
    std::optional<std::vector<std::uint8_t>> data; // none: no data buffer
    std::optional<double> capturedAt; // host seconds of the first frame

    // Interleaved frames as one buffer; the list and the data both hold the bytes.
    [[nodiscard]] static AudioSampleBuffer interleaved(std::vector<std::uint8_t> bytes,
        const AudioStreamDescription& format, std::optional<double> capturedAt);
    // One buffer per channel, each `frames` samples long; the data holds the planes one after
    // another. The description should carry isNonInterleavedFlag and describe one channel's frame.
    [[nodiscard]] static AudioSampleBuffer planar(std::vector<std::vector<std::uint8_t>> planes,
        std::int64_t frames, const AudioStreamDescription& format, std::optional<double> capturedAt);
};

} // namespace ostrel
