#include "Live/LiveAudioRing.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace ostrel {
namespace {

// The left channel of a chunk as floats (×32768), for comparing with what was placed.
std::vector<std::int16_t> leftChannel(const std::string& chunk)
{
    std::vector<std::int16_t> left;
    for (std::size_t at = 0; at + 4 <= chunk.size(); at += 4) {
        std::int16_t value = 0;
        std::memcpy(&value, chunk.data() + at, 2);
        left.push_back(value);
    }
    return left;
}

// Reads the ring until `frames` frames have come out, as 16-bit values.
std::vector<std::int16_t> readFrames(LiveAudioRing& ring, std::size_t frames)
{
    std::vector<std::int16_t> out;
    while (out.size() < frames) {
        const auto left = leftChannel(ring.chunk());
        out.insert(out.end(), left.begin(), left.end());
    }
    out.resize(frames);
    return out;
}

std::vector<float> filled(std::size_t count, float value)
{
    return std::vector<float>(count, value);
}

TEST(LiveAudioRing, PlacesTheFirstAudioOnePlayoutDelayAfterTheReader)
{
    LiveAudioRing ring;
    EXPECT_EQ(ring.chunk(), std::string(1920, '\0'));
    for (int i = 0; i < 9; ++i)
        (void)ring.chunk();
    ASSERT_EQ(ring.readIndex(), 4800);
    ASSERT_TRUE(ring.append(filled(480, 0.5f), std::nullopt));
    EXPECT_EQ(ring.writeIndex(), 4800 + 2880 + 480);
    const auto out = readFrames(ring, 2880 + 480);
    EXPECT_EQ(std::count(out.begin(), out.begin() + 2880, 0), 2880);
    EXPECT_EQ(std::count(out.begin() + 2880, out.end(), 16384), 480);
}

TEST(LiveAudioRing, PlacesTimedBlocksByTheirCaptureTime)
{
    struct Case {
        const char* label;
        double secondAt; // capture time of the second 480-sample block; the first is at 100 s
        std::int64_t zerosBetween; // -480: the second block is dropped
    };
    const Case cases[] = {
        {"10 ms apart: back to back", 100.01, 0},
        {"40 ms apart: a 30 ms gap", 100.04, 1440},
        {"a repeat is dropped", 100.0, -480},
        {"0.2 s after the end", 100.21, 9600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LiveAudioRing ring;
        ASSERT_TRUE(ring.append(filled(480, 0.25f), 100.0));
        ASSERT_TRUE(ring.append(filled(480, 0.5f), c.secondAt));
        EXPECT_EQ(ring.writeIndex(), 2880 + 960 + c.zerosBetween);
        const auto out = readFrames(ring, std::size_t(2880 + 960 + std::max<std::int64_t>(c.zerosBetween, 0)));
        const auto second = out.begin() + 2880 + 480;
        EXPECT_EQ(std::count(out.begin() + 2880, second, 8192), 480);
        if (c.zerosBetween < 0)
            continue;
        EXPECT_EQ(std::count(second, second + c.zerosBetween, 0), c.zerosBetween);
        EXPECT_EQ(std::count(second + c.zerosBetween, out.end(), 16384), 480);
    }
}

TEST(LiveAudioRing, FillsAtMostItsCapacityOfSilenceAcrossALongGap)
{
    LiveAudioRing ring;
    ASSERT_TRUE(ring.append(filled(480, 0.25f), 100.0));
    ASSERT_TRUE(ring.append(filled(480, 0.5f), 100.51)); // 0.5 s after the first block ended
    // 24,000 samples of gap: the write position skips 9,600 and 14,400 zeros are written.
    EXPECT_EQ(ring.writeIndex(), 2880 + 480 + 24000 + 480);
    EXPECT_EQ(ring.count(), LiveAudioRing::defaultCapacity);
}

TEST(LiveAudioRing, RefusesABlockWhenTheCaptureClockJumps)
{
    LiveAudioRing ring;
    ASSERT_TRUE(ring.append(filled(480, 0.25f), 100.0));
    const auto before = ring.writeIndex();
    EXPECT_FALSE(ring.append(filled(480, 0.5f), 102.01));
    EXPECT_EQ(ring.writeIndex(), before);
    // Untimed blocks go back to back and are never refused.
    EXPECT_TRUE(ring.append(filled(480, 0.5f), std::nullopt));
    EXPECT_TRUE(ring.append(filled(480, 0.5f), std::nullopt));
    EXPECT_EQ(ring.writeIndex(), before + 960);
}

TEST(LiveAudioRing, NeverPlacesLaterAudioInThePast)
{
    LiveAudioRing ring;
    ASSERT_TRUE(ring.append(filled(480, 0.25f), std::nullopt));
    (void)readFrames(ring, 2880 + 480 + 4800); // the reader runs 0.1 s past the audio
    ASSERT_EQ(ring.count(), 0U);
    ASSERT_TRUE(ring.append(filled(480, 0.5f), std::nullopt));
    EXPECT_EQ(ring.writeIndex(), ring.readIndex() + 480);
}

TEST(LiveAudioRing, AnchoredPlacesSoundWhereItsCaptureTimeLiesAfterTheAnchor)
{
    struct Case {
        const char* label;
        double capturedAt; // of a 480-sample block; the anchor is at 100 s
        std::int64_t lands; // timeline index of its first kept sample
        std::int64_t kept;
    };
    const Case cases[] = {
        {"10 ms after the anchor", 100.01, 480, 480},
        {"5 ms before it: its first half is dropped", 99.995, 0, 240},
        {"a second later still lands by its time", 101.0, 48000, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LiveAudioRing ring(1 << 17);
        ring.anchor(100.0);
        ASSERT_TRUE(ring.append(filled(480, 0.25f), c.capturedAt));
        EXPECT_EQ(ring.writeIndex(), c.lands + c.kept);
        const auto out = readFrames(ring, std::size_t(c.lands + c.kept));
        EXPECT_EQ(std::count(out.begin(), out.begin() + c.lands, 0), c.lands);
        EXPECT_EQ(std::count(out.begin() + c.lands, out.end(), 8192), c.kept);
    }
    // Sound that comes after the reader passed its place is dropped, never shifted later.
    LiveAudioRing ring;
    ring.anchor(100.0);
    (void)readFrames(ring, 4800);
    ASSERT_TRUE(ring.append(filled(480, 0.25f), 100.05));
    ASSERT_TRUE(ring.append(filled(480, 0.5f), 100.1));
    const auto out = readFrames(ring, 480);
    EXPECT_EQ(std::count(out.begin(), out.end(), 16384), 480);
}

TEST(LiveAudioRing, AnchoredTakesAFirstBlockFarFromTheReaderAndPlacesTheRestAfterIt)
{
    // A microphone heard first seconds after the anchor, or with a capture clock seconds off: the
    // first block is never refused; it is heard a playout delay after the reader, as an unanchored
    // ring's, and the blocks after it keep their places against it.
    for (const double first : {105.0, 112.0, 94.0}) {
        SCOPED_TRACE(first);
        LiveAudioRing ring;
        ring.anchor(100.0);
        (void)readFrames(ring, 4800);
        ASSERT_TRUE(ring.append(filled(480, 0.25f), first));
        EXPECT_EQ(ring.writeIndex(), 4800 + 2880 + 480);
        ASSERT_TRUE(ring.append(filled(480, 0.5f), first + 0.01));
        EXPECT_EQ(ring.writeIndex(), 4800 + 2880 + 960) << "back to back";
        // A jump after that first block is still a jump.
        EXPECT_FALSE(ring.append(filled(480, 0.5f), first + 3));
        const auto out = readFrames(ring, 2880 + 960);
        EXPECT_EQ(std::count(out.begin(), out.begin() + 2880, 0), 2880);
        EXPECT_EQ(std::count(out.begin() + 2880, out.begin() + 3360, 8192), 480);
        EXPECT_EQ(std::count(out.begin() + 3360, out.end(), 16384), 480);
    }
}

} // namespace
} // namespace ostrel
