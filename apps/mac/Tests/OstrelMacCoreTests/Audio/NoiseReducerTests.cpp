#include "Audio/NoiseReducer.hpp"

#include "Platform/NoiseSuppression/FakeFrameDenoiser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>

namespace ostrel {
namespace {

std::vector<float> ramp(std::size_t count, float start)
{
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = start + float(i) / 100000.0f;
    return samples;
}

struct FakeReducer {
    std::shared_ptr<FakeDenoiserControl> control = std::make_shared<FakeDenoiserControl>();
    NoiseReducer reducer{FakeFrameDenoiser::factory(control)};
};

TEST(NoiseReducer, HoldsOneFrameOfPrerollThenHandsOutEachDenoisedFrame)
{
    FakeReducer fake;
    const auto first = ramp(480, 0.1f);
    EXPECT_EQ(fake.reducer.process(first, 48000), std::vector<float>(480, 0.0f));
    const auto second = fake.reducer.process(ramp(480, 0.3f), 48000);
    ASSERT_EQ(second.size(), 480U);
    for (std::size_t i = 0; i < 480; ++i)
        ASSERT_FLOAT_EQ(second[i], first[i] * 0.5f) << i; // through the 16-bit scale and back
    EXPECT_EQ(fake.reducer.carried() + fake.reducer.readied(), 480U);
    EXPECT_EQ(fake.reducer.delay(), 0.02);
}

TEST(NoiseReducer, CarriesTheFractionalSampleAcrossBlocksOfAnyRate)
{
    FakeReducer fake;
    EXPECT_EQ(fake.reducer.process(ramp(441, 0), 44100).size(), 441U);
    EXPECT_EQ(fake.reducer.carried() + fake.reducer.readied(), 480U);

    // Blocks of 100 samples at 44.1 kHz take 108 or 109 samples at 48 kHz each, and together exactly
    // as many as their total length at 48 kHz.
    FakeReducer blocks;
    std::size_t taken = 0;
    for (int call = 1; call <= 441; ++call) {
        ASSERT_EQ(blocks.reducer.process(ramp(100, 0), 44100).size(), 100U);
        ASSERT_EQ(blocks.reducer.carried() + blocks.reducer.readied(), 480U);
        const std::size_t now = std::size_t(blocks.control->frames) * 480 + blocks.reducer.carried();
        EXPECT_TRUE(now - taken == 108 || now - taken == 109) << now - taken;
        taken = now;
        EXPECT_NEAR(double(taken) + blocks.reducer.resampleRemainder(), call * 100.0 * 48000 / 44100, 1e-6);
    }
}

TEST(NoiseReducer, ABlockTooShortForOneSampleRepeatsTheFirstReadySample)
{
    FakeReducer fake;
    EXPECT_EQ(fake.reducer.process({0.5f}, 96000), std::vector<float>{0.0f});
    EXPECT_EQ(fake.reducer.rate(), 96000);
    EXPECT_EQ(fake.reducer.resampleRemainder(), 0.5);
    EXPECT_EQ(fake.reducer.readied(), 480U);
    EXPECT_EQ(fake.reducer.carried(), 0U);
}

TEST(NoiseReducer, StartsAfreshWhenTheRateChanges)
{
    FakeReducer fake;
    (void)fake.reducer.process(ramp(960, 0.2f), 48000);
    EXPECT_EQ(fake.control->created, 1);
    EXPECT_EQ(fake.reducer.process(ramp(441, 0.2f), 44100), std::vector<float>(441, 0.0f));
    EXPECT_EQ(fake.control->created, 2);
}

TEST(NoiseReducer, FlushesTheDelayAsSilence)
{
    FakeReducer fake;
    const auto block = ramp(960, 0.2f);
    (void)fake.reducer.process(block, 48000);
    const auto tail = fake.reducer.flush(48000);
    ASSERT_EQ(tail.size(), 960U);
    // What was held back is the second half of the block; the rest is the flushed silence.
    for (std::size_t i = 0; i < 480; ++i)
        ASSERT_FLOAT_EQ(tail[i], block[480 + i] * 0.5f) << i;
    EXPECT_EQ(fake.reducer.flush(44100).size(), 882U);
}

TEST(NoiseReducer, FailsWithoutChangingItsRateOnUnusableInput)
{
    FakeReducer fake;
    (void)fake.reducer.process(ramp(480, 0), 48000);
    EXPECT_THROW((void)fake.reducer.process({0.1f, NAN}, 44100), NoiseReductionError);
    EXPECT_THROW((void)fake.reducer.process({0.1f, INFINITY}, 44100), NoiseReductionError);
    EXPECT_THROW((void)fake.reducer.process({0.1f}, 0), NoiseReductionError);
    EXPECT_EQ(fake.reducer.rate(), 48000);

    fake.control->notFiniteVoice = true;
    EXPECT_THROW((void)fake.reducer.process(ramp(480, 0), 48000), NoiseReductionError);
    fake.control->notFiniteVoice = false;
    fake.control->notFiniteOutput = true;
    EXPECT_THROW((void)fake.reducer.process(ramp(480, 0), 48000), NoiseReductionError);

    fake.control->refuseCreate = true;
    EXPECT_THROW(fake.reducer.reset(), NoiseReductionError);
    EXPECT_THROW(NoiseReducer{FakeFrameDenoiser::factory(fake.control)}, NoiseReductionError);
}

double rms(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

// The system's engine on a noisy tone: the output is exactly as long as the input with the
// 0.02 s held back and flushed, and the noise between the tone's bursts is suppressed.
// A burst of broadband sound comes out of the system's engine exactly the reported 0.02 s later.
TEST(NoiseReducer, DelaysTheSystemEnginesOutputByItsReportedDelay)
{
    ASSERT_TRUE(NoiseReducer::prepared()) << SystemDenoiser::engineName();
    NoiseReducer reducer;
    std::vector<float> input(9600, 0.0f);
    std::uint32_t seed = 99;
    for (std::size_t i = 3000; i < 3480; ++i) {
        seed = seed * 1664525U + 1013904223U;
        input[i] = float(seed >> 8) / float(1 << 24) - 0.5f;
    }
    const auto output = reducer.process(input, 48000);
    ASSERT_EQ(output.size(), input.size());
    int best = 0;
    double bestSum = -1;
    for (int lag = 0; lag <= 2000; ++lag) {
        double sum = 0;
        for (std::size_t i = 3000; i < 3480; ++i)
            sum += double(input[i]) * output[i + std::size_t(lag)];
        if (sum > bestSum) {
            bestSum = sum;
            best = lag;
        }
    }
    EXPECT_EQ(best, int(std::lround(reducer.delay() * 48000))) << SystemDenoiser::engineName();
}

TEST(NoiseReducer, SuppressesNoiseBetweenToneBurstsWithTheSystemEngine)
{
    ASSERT_TRUE(NoiseReducer::prepared()) << SystemDenoiser::engineName();
    NoiseReducer reducer;
    constexpr std::size_t rate = 48000;
    std::vector<float> input(rate * 4);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < input.size(); ++i) {
        seed = seed * 1664525U + 1013904223U;
        const float noise = (float(seed >> 8) / float(1 << 24) - 0.5f) * 0.02f;
        const bool burst = (i / (rate / 2)) % 2 == 1;
        const float tone = burst ? 0.4f * float(std::sin(2 * std::numbers::pi * 440 * double(i) / rate)) : 0.0f;
        input[i] = tone + noise;
    }
    std::vector<float> output;
    for (std::size_t at = 0; at < input.size(); at += 1024) {
        const std::vector<float> block(input.begin() + std::ptrdiff_t(at),
            input.begin() + std::ptrdiff_t(std::min(at + 1024, input.size())));
        const auto reduced = reducer.process(block, rate);
        ASSERT_EQ(reduced.size(), block.size());
        output.insert(output.end(), reduced.begin(), reduced.end());
    }
    const auto tail = reducer.flush(rate);
    ASSERT_EQ(tail.size(), 960U);
    output.insert(output.end(), tail.begin(), tail.end());
    // Dropping the 960 samples of delay lines the output up with the input, sample for sample.
    output.erase(output.begin(), output.begin() + 960);
    ASSERT_EQ(output.size(), input.size());

    // The middle of the second pause (2 s to 2.5 s), once the engine has learnt the noise and away
    // from the bursts' edges.
    const double noiseIn = rms(input, rate * 21 / 10, rate * 24 / 10);
    const double noiseOut = rms(output, rate * 21 / 10, rate * 24 / 10);
    EXPECT_LT(noiseOut, noiseIn * 0.5) << SystemDenoiser::engineName();
    // The tone survives.
    EXPECT_GT(rms(output, rate * 36 / 10, rate * 39 / 10), rms(input, rate * 36 / 10, rate * 39 / 10) * 0.7);
}

} // namespace
} // namespace ostrel
