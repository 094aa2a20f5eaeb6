#include "Platform/AudioCapture/PlaybackMix.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

// `frames` mono frames of one value.
std::vector<float> level(float value, std::size_t frames)
{
    return std::vector<float>(frames, value);
}

TEST(PlaybackMix, SumsTheStreamsOnceEachIsPrimedAndIsSilentWithNone)
{
    PlaybackMix mix(/*channels=*/1, {.prime = 4, .most = 100, .window = 1000, .slack = 0});
    EXPECT_EQ(mix.mix(2), level(0, 2)) << "no stream";

    mix.add(1);
    mix.add(2);
    mix.push(1, level(0.25F, 5));
    mix.push(2, level(0.5F, 6));
    mix.push(3, level(1, 6)); // never added
    // Stream 1 holds 5 frames, short of its priming and the block; stream 2 holds 6.
    EXPECT_EQ(mix.mix(2), level(0.5F, 2));
    mix.push(1, level(0.25F, 1));
    EXPECT_EQ(mix.mix(2), level(0.75F, 2));

    mix.remove(2);
    EXPECT_EQ(mix.mix(2), level(0.25F, 2));
    EXPECT_FALSE(mix.has(2));
    EXPECT_EQ(mix.streamCount(), 1U);
}

TEST(PlaybackMix, AStreamThatRunsDryIsSilentUntilItIsPrimedAgain)
{
    PlaybackMix mix(/*channels=*/2, {.prime = 2, .most = 100, .window = 1000, .slack = 0});
    mix.add(7);
    mix.push(7, std::vector<float> {0.1F, 0.2F, 0.3F, 0.4F, 0.5F, 0.6F, 9}); // three frames and a stray value
    EXPECT_EQ(mix.mix(1), (std::vector {0.1F, 0.2F}));
    EXPECT_EQ(mix.mix(3), (std::vector {0.3F, 0.4F, 0.5F, 0.6F, 0.0F, 0.0F})) << "it runs dry half-way";
    mix.push(7, std::vector<float> {0.7F, 0.7F});
    EXPECT_EQ(mix.mix(1), level(0, 2)) << "one frame is short of priming again";
    mix.pushSilence(7, 1);
    mix.push(7, std::vector<float> {0.8F, 0.8F});
    EXPECT_EQ(mix.mix(1), level(0.7F, 2));
    EXPECT_EQ(mix.mix(1), level(0, 2)) << "the silence the server reported keeps its place";
    EXPECT_EQ(mix.mix(1), level(0.8F, 2));
}

// 0, 1, 2, … as mono frames, from `first`.
std::vector<float> ramp(int first, int count)
{
    std::vector<float> frames;
    for (int value = first; value < first + count; ++value)
        frames.push_back(static_cast<float>(value));
    return frames;
}

TEST(PlaybackMix, AStreamLagsByExactlyItsPrimingAndOneTooFarAheadIsCutBack)
{
    PlaybackMix mix(/*channels=*/1, {.prime = 3, .most = 10, .window = 1000, .slack = 0});
    mix.add(1);
    mix.push(1, ramp(0, 7));
    EXPECT_EQ(mix.mix(2), (std::vector {2.0F, 3.0F})) << "what it held beyond its priming is dropped";
    mix.push(1, ramp(7, 2));
    EXPECT_EQ(mix.mix(2), (std::vector {4.0F, 5.0F}));

    mix.push(1, ramp(9, 8)); // 11 frames waiting, one beyond the most: only the newest three stay
    EXPECT_EQ(mix.mix(1), (std::vector {14.0F}));
    EXPECT_EQ(mix.mix(2), (std::vector {15.0F, 16.0F}));
}

TEST(PlaybackMix, AStreamLateByMoreThanItsSlackOverAWindowCatchesUpToItsPriming)
{
    PlaybackMix mix(/*channels=*/1, {.prime = 2, .most = 100, .window = 4, .slack = 1});
    mix.add(1);
    // Two frames of the stream for each block of two: it holds its priming after each.
    mix.push(1, ramp(0, 4));
    EXPECT_EQ(mix.mix(2), (std::vector {0.0F, 1.0F}));
    mix.push(1, ramp(4, 2));
    EXPECT_EQ(mix.mix(2), (std::vector {2.0F, 3.0F}));
    // Three frames that were in flight land with the next two: it holds five after each block.
    mix.push(1, ramp(6, 5));
    EXPECT_EQ(mix.mix(2), (std::vector {4.0F, 5.0F}));
    mix.push(1, ramp(11, 2));
    EXPECT_EQ(mix.mix(2), (std::vector {6.0F, 7.0F}));
    mix.push(1, ramp(13, 2));
    EXPECT_EQ(mix.mix(2), (std::vector {11.0F, 12.0F})) << "the window's end dropped what lagged beyond the priming";

    // A frame beyond the priming for a whole window is within the slack and stays.
    mix.push(1, ramp(15, 3));
    EXPECT_EQ(mix.mix(2), (std::vector {13.0F, 14.0F}));
    for (int first = 18; first < 24; first += 2) {
        mix.push(1, ramp(first, 2));
        EXPECT_EQ(mix.mix(2), (std::vector {float(first - 3), float(first - 2)}));
    }
}

} // namespace
} // namespace ostrel
