/*
 * Checks how raw audio bytes become mono floats: first from bytes with an explicit layout, then
 * from sample buffers that carry their own format description. In both paths the first channel is
 * taken and unreadable input gives an empty result instead of an error. Filler values in the other
 * channel make a wrong stride or channel visible. The requested capture format is pinned in
 * between.
 */
#include "Audio/MicrophoneFormat.hpp"
#include "Audio/MicrophoneSamples.hpp"
#include "Audio/SystemAudioSamples.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace ostrel {
namespace {

// Copies the floats in the host's byte order, so the layouts used with it, which leave the
// big-endian flag off, presume a little-endian host.
std::vector<std::uint8_t> floatBytes(const std::vector<float>& values)
{
    std::vector<std::uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

TEST(MicrophoneSamples, ScalesEachIntegerWidthToTheUnitRange)
{
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        PCMLayout layout;
        std::vector<float> expected;
    };
    // The values are bits per sample, channels, bytes per frame, whether samples are floats, and
    // whether they are big-endian.
    const PCMLayout int8{8, 1, 1, false, false};
    const PCMLayout int16{16, 1, 2, false, false};
    const PCMLayout int24{24, 1, 3, false, false};
    const PCMLayout int32{32, 1, 4, false, false};
    // Integers are divided by two to the power of bits minus one: 0x7FFF gives 32767 / 32768. In
    // the cut stereo case, 10 bytes at 4 per frame hold two frames and the first channel of a
    // third, which still counts, whereas half a sample does not. A 2-byte frame cannot hold a
    // 32-bit stereo frame, so the step becomes 4 × 2 = 8 bytes and 16 bytes give two samples.
    const std::vector<Case> cases = {
        {"16-bit extremes", {0x00, 0x80, 0x00, 0x00, 0xFF, 0x7F}, int16, {-1.0f, 0.0f, 32767.0f / 32768.0f}},
        {"24-bit most negative", {0x00, 0x00, 0x80}, int24, {-1.0f}},
        {"24-bit largest", {0xFF, 0xFF, 0x7F}, int24, {8388607.0f / 8388608.0f}},
        {"24-bit sign from the third byte", {0x00, 0x00, 0xFF}, int24, {-65536.0f / 8388608.0f}},
        {"16-bit big-endian", {0x80, 0x00}, {16, 1, 2, false, true}, {-1.0f}},
        {"8-bit is signed", {0x80, 0x7F}, int8, {-1.0f, 127.0f / 128.0f}},
        {"32-bit integers", {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40}, int32, {-1.0f, 0.5f}},
        {"interleaved stereo, a cut last frame", {1, 0, 9, 9, 2, 0, 9, 9, 3, 0}, {16, 2, 4, false, false},
            {1 / 32768.0f, 2 / 32768.0f, 3 / 32768.0f}},
        {"a cut last sample is left out", {0x00, 0x40, 0x00}, int16, {0.5f}},
        {"frame size below one sample walks width × channels", floatBytes({0.25f, 9, 0.5f, 9}),
            {32, 2, 2, true, false}, {0.25f, 0.5f}},
        {"64-bit floats", std::vector<std::uint8_t>(16), {64, 1, 8, true, false}, {}},
        {"12-bit audio", std::vector<std::uint8_t>(6), {12, 1, 2, false, false}, {}},
        {"48-bit integers", std::vector<std::uint8_t>(12), {48, 1, 6, false, false}, {}},
        {"16-bit floats", std::vector<std::uint8_t>(4), {16, 1, 2, true, false}, {}},
        {"no bytes", {}, int16, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Exact comparison works because the divisors are powers of two and the expected values
        // fit a float without rounding.
        EXPECT_EQ(MicrophoneSamples::floats(c.bytes, c.layout), c.expected);
    }
}

TEST(MicrophoneSamples, ReadsFloat32MonoAndTheFirstInt16Channel)
{
    EXPECT_EQ(MicrophoneSamples::floats(floatBytes({0.5f, -0.25f}), {32, 1, 4, true, false}),
        (std::vector<float>{0.5f, -0.25f}));
    // Little-endian 0x4000 is 16384 / 32768 = 0.5 and 0xC000 is -0.5; the second channel holds
    // 0x7FFF, which would show if it were read.
    const std::vector<std::uint8_t> stereo = {0x00, 0x40, 0xFF, 0x7F, 0x00, 0xC0, 0xFF, 0x7F};
    EXPECT_EQ(MicrophoneSamples::floats(stereo, {16, 2, 4, false, false}), (std::vector<float>{0.5f, -0.5f}));
}

TEST(MicrophoneFormat, AsksForInterleavedMonoFloatsAt48k)
{
    const auto settings = MicrophoneFormat::outputSettings();
    EXPECT_EQ(settings, (MicrophoneOutputSettings{"lpcm", 32, true, false, false, 1, 48000}));
    EXPECT_EQ(MicrophoneFormat::sampleRate, 48000);
}

AudioStreamDescription floatFormat(std::uint32_t channels, bool planar)
{
    std::uint32_t flags = AudioStreamDescription::isFloatFlag;
    if (planar)
        flags |= AudioStreamDescription::isNonInterleavedFlag;
    // Bytes per frame count a single channel when planar, since each channel has its own buffer,
    // but all channels when interleaved: 4 against 8 for stereo.
    return {48000, flags, planar ? 4 : 4 * channels, channels, 32};
}

TEST(SystemAudioSamples, TakesTheLeftChannelOfPlanarAndInterleavedBuffers)
{
    // The left ramp stays between 0 and 479 / 480, so a -1 in the result can only come from the
    // right channel.
    std::vector<float> left(480), right(480, -1.0f);
    for (std::size_t i = 0; i < left.size(); ++i)
        left[i] = float(i) / 480;
    const auto planar = AudioSampleBuffer::planar({floatBytes(left), floatBytes(right)}, 480, floatFormat(2, true), 1.5);
    EXPECT_EQ(SystemAudioSamples::floats(planar), left);

    std::vector<float> frames;
    for (const float sample : left) {
        frames.push_back(sample);
        frames.push_back(-1.0f);
    }
    const auto interleaved = AudioSampleBuffer::interleaved(floatBytes(frames), floatFormat(2, false), std::nullopt);
    // The count follows from the data: 480 frames of two floats are 3840 bytes, at 8 bytes per
    // frame.
    EXPECT_EQ(interleaved.sampleCount, 480);
    EXPECT_EQ(SystemAudioSamples::floats(interleaved), left);
}

TEST(SystemAudioSamples, FallsBackToTheContiguousDataAndRefusesWhatItCannotRead)
{
    auto buffer = AudioSampleBuffer::interleaved(floatBytes({0.5f, 0.25f}), floatFormat(1, false), std::nullopt);
    // Without a buffer list, the reader has only the contiguous data to go by.
    buffer.bufferList.reset();
    EXPECT_EQ(SystemAudioSamples::floats(buffer), (std::vector<float>{0.5f, 0.25f}));

    struct Case {
        const char* label;
        void (*spoil)(AudioSampleBuffer&);
    };
    // Each entry breaks one property of a buffer that is otherwise readable, so an empty result is
    // down to that property.
    const Case cases[] = {
        {"invalid", [](AudioSampleBuffer& b) { b.isValid = false; }},
        {"no samples", [](AudioSampleBuffer& b) { b.sampleCount = 0; }},
        {"no description", [](AudioSampleBuffer& b) { b.format.reset(); }},
        {"zero bits", [](AudioSampleBuffer& b) { b.format->bitsPerChannel = 0; }},
        // An empty first buffer is final: the data is not tried.
        {"an empty listed buffer", [](AudioSampleBuffer& b) { b.bufferList->front().bytes.clear(); }},
        {"an empty list", [](AudioSampleBuffer& b) { b.bufferList->clear(); }},
        {"12 bits in the list", [](AudioSampleBuffer& b) { b.format->bitsPerChannel = 12; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Built anew for each case, so that one case's damage does not carry over to the next.
        auto spoilt = AudioSampleBuffer::interleaved(floatBytes({0.5f}), floatFormat(1, false), std::nullopt);
        c.spoil(spoilt);
        EXPECT_TRUE(SystemAudioSamples::floats(spoilt).empty());
    }
}

} // namespace
} // namespace ostrel
