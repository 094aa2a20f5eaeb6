/*
 * Exercises MicFilter with a scripted reducer, with the real NoiseReducer over a fake engine, and
 * with its default reducer. A block goes in with its rate, capture time and device key, and comes
 * out either unchanged or reduced with its time moved back by the reducer's delay. Switching off
 * flushes what the reducer still holds, and that tail travels in front of the next non-empty
 * block. Any fault of the reducer must turn the filter off and let the sound through, with the
 * problem left to read.
 */
#include "Audio/MicFilter.hpp"

#include "Audio/NoiseReducer.hpp"
#include "Platform/NoiseSuppression/FakeFrameDenoiser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ostrel {
namespace {

// A reducer that halves every sample and records what the filter asked of it.
struct ReducerLog {
    // Counts the reducers the factory really handed out; a failed attempt is not counted.
    int made = 0;
    int resets = 0;
    int flushes = 0;
    int shortBy = 0; // returns this many samples too few
    bool failReset = false;
    bool failFlush = false;
    bool failMake = false;
    // In seconds: 0.02 s are 960 samples at 48 kHz.
    double delay = 0.02;
};

// Reads its faults from the shared log at each call, so a test can change its behaviour after the
// filter has taken ownership of it, and can still read the counts.
class HalvingReducer final : public MicrophoneReducing {
public:
    explicit HalvingReducer(std::shared_ptr<ReducerLog> log) : m_log(std::move(log)) {}
    double delay() const override { return m_log->delay; }
    std::vector<float> process(const std::vector<float>& samples, double) override
    {
        std::vector<float> out;
        // shortBy is added on the left rather than taken from the size, because an unsigned size
        // smaller than shortBy would wrap to a huge number.
        for (std::size_t i = 0; i + std::size_t(m_log->shortBy) < samples.size(); ++i)
            out.push_back(samples[i] / 2);
        return out;
    }
    void reset() override
    {
        if (m_log->failReset)
            throw NoiseReductionError();
        ++m_log->resets;
    }
    std::vector<float> flush(double) override
    {
        if (m_log->failFlush)
            throw NoiseReductionError();
        ++m_log->flushes;
        return {0.25f, 0.25f};
    }

private:
    std::shared_ptr<ReducerLog> m_log;
};

// The log must stay declared before the filter: members are built in this order and the factory
// copies the log's pointer. That copy is shared, so the test and the reducer see the same log.
struct Filter {
    std::shared_ptr<ReducerLog> log = std::make_shared<ReducerLog>();
    MicFilter filter{[log = log]() -> std::unique_ptr<MicrophoneReducing> {
        if (log->failMake)
            throw NoiseReductionError();
        ++log->made;
        return std::make_unique<HalvingReducer>(log);
    }};
};

const std::vector<float> block = {0.2f, 0.4f, 0.6f, 0.8f};
const std::string failure(MicFilter::failureMessage);

TEST(MicFilter, PassesBlocksUnchangedWhileOff)
{
    Filter f;
    EXPECT_EQ(f.filter.process(block, 44100, 7.5, "mic"), (MicAudioBuffer{block, 44100, 7.5, {}}));
    EXPECT_EQ(f.filter.process({}, 48000, std::nullopt, std::nullopt), (MicAudioBuffer{{}, 48000, std::nullopt, {}}));
    // While the filter is off, no reducer is made at all.
    EXPECT_EQ(f.log->made, 0);
    EXPECT_FALSE(f.filter.enabled());
}

TEST(MicFilter, ReducesAndMovesTheCaptureTimeBackByTheDelay)
{
    Filter f;
    f.filter.setEnabled(true);
    const auto filtered = f.filter.process(block, 48000, 10.0, "mic");
    EXPECT_EQ(filtered.samples, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    ASSERT_TRUE(filtered.capturedAt);
    EXPECT_DOUBLE_EQ(*filtered.capturedAt, 9.98);
    // A block without a capture time gets none; the delay is not applied to nothing.
    EXPECT_EQ(f.filter.process(block, 48000, std::nullopt, "mic").capturedAt, std::nullopt);
}

TEST(MicFilter, ResetsOncePerDeviceKey)
{
    Filter f;
    f.filter.setEnabled(true);
    (void)f.filter.process(block, 48000, std::nullopt, "   ");
    (void)f.filter.process(block, 48000, std::nullopt, std::nullopt); // also "default"
    (void)f.filter.process(block, 48000, std::nullopt, " \n");
    // Blank keys and a missing key all count as the same device, so three blocks need one reducer
    // and one reset. A new key then resets again.
    EXPECT_EQ(f.log->made, 1);
    EXPECT_EQ(f.log->resets, 1);
    (void)f.filter.process(block, 48000, std::nullopt, "usb-mic");
    EXPECT_EQ(f.log->resets, 2);
}

TEST(MicFilter, DeliversTheFlushedTailBeforeTheNextNonEmptyBlock)
{
    Filter f;
    f.filter.setEnabled(true);
    (void)f.filter.process(block, 48000, 10.0, "mic");
    // Switching off flushes at once, but the tail has to wait for a block to carry it.
    f.filter.setEnabled(false);
    EXPECT_EQ(f.log->flushes, 1);
    // An empty block leaves the tail waiting.
    EXPECT_TRUE(f.filter.process({}, 48000, 11.0, "mic").preceding.empty());
    const auto next = f.filter.process(block, 48000, 11.0, "mic");
    EXPECT_EQ(next.samples, block);
    ASSERT_EQ(next.preceding.size(), 1U);
    EXPECT_EQ(next.preceding[0].samples, (std::vector<float>{0.25f, 0.25f}));
    ASSERT_TRUE(next.preceding[0].capturedAt);
    // Where the last filtered block ended: 10 + 4/48000 - 0.02.
    EXPECT_DOUBLE_EQ(*next.preceding[0].capturedAt, 10.0 + 4.0 / 48000 - 0.02);
    // The tail is delivered once; the block after it has nothing in front.
    EXPECT_TRUE(f.filter.process(block, 48000, 12.0, "mic").preceding.empty());
}

TEST(MicFilter, SwitchingOffBeforeAnyFilteredBlockQueuesNoTail)
{
    Filter f;
    f.filter.setEnabled(true);
    f.filter.setEnabled(false);
    // The reducer has not seen any sound yet, so there is nothing to flush.
    EXPECT_EQ(f.log->flushes, 0);
    EXPECT_TRUE(f.filter.process(block, 48000, 1.0, "mic").preceding.empty());
}

TEST(MicFilter, TurnsItselfOffAndPassesTheBlockOnAnyReducerFault)
{
    struct Case {
        const char* label;
        void (*fault)(ReducerLog&);
    };
    const Case cases[] = {
        {"one sample too few", [](ReducerLog& log) { log.shortBy = 1; }},
        {"the factory fails", [](ReducerLog& log) { log.failMake = true; }},
        {"reset fails", [](ReducerLog& log) { log.failReset = true; }},
        {"a negative delay", [](ReducerLog& log) { log.delay = -0.01; }},
        {"a delay that is not a number", [](ReducerLog& log) { log.delay = NAN; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Filter f;
        f.filter.setEnabled(true);
        // The fault is set after the switch-on and still takes effect, because the reducer is made
        // and first used when a block arrives.
        c.fault(*f.log);
        // The faulty block comes back whole: not halved, not shortened, and with its capture time
        // unmoved.
        EXPECT_EQ(f.filter.process(block, 48000, 3.0, "mic"), (MicAudioBuffer{block, 48000, 3.0, {}}));
        EXPECT_FALSE(f.filter.enabled());
        EXPECT_EQ(f.filter.problem(), failure);
        f.filter.setEnabled(false); // the current value: changes nothing, not even the problem
        EXPECT_EQ(f.filter.problem(), failure);
        // Switching on again is a new attempt and clears the old problem.
        f.filter.setEnabled(true);
        EXPECT_EQ(f.filter.problem(), "");
    }
}

TEST(MicFilter, AFailedFlushStillSwitchesOffWithTheSentence)
{
    Filter f;
    f.filter.setEnabled(true);
    (void)f.filter.process(block, 48000, 1.0, "mic");
    // Set after a filtered block, since without one the switch-off would not flush. The lost tail
    // must not show up later as a preceding block.
    f.log->failFlush = true;
    f.filter.setEnabled(false);
    EXPECT_FALSE(f.filter.enabled());
    EXPECT_EQ(f.filter.problem(), failure);
    EXPECT_TRUE(f.filter.process(block, 48000, 2.0, "mic").preceding.empty());
}

// With the default reducer's framing: a block's filtered output and the 960-sample tail flushed at
// the switch-off hold the whole input, behind the 480-sample preroll (the engine's own frame of
// latency makes up the rest of the 0.02 s; this engine has none).
TEST(MicFilter, AccountsForTheNoiseReducersDelayAndTail)
{
    auto control = std::make_shared<FakeDenoiserControl>();
    // At this gain the engine is expected to hand its input back, so differences come from framing
    // alone.
    control->gain = 1.0f;
    MicFilter filter([control] { return std::make_unique<NoiseReducer>(FakeFrameDenoiser::factory(control)); });
    filter.setEnabled(true);
    // The pattern repeats every 97 samples, which does not divide the 480-sample frame, so a lost
    // or shifted frame would not line up with the input again.
    std::vector<float> input(4800);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = float(i % 97) / 100.0f;
    const auto filtered = filter.process(input, 48000, 5.0, "mic");
    ASSERT_EQ(filtered.samples.size(), input.size());
    EXPECT_DOUBLE_EQ(*filtered.capturedAt, 4.98);
    filter.setEnabled(false);
    const auto next = filter.process({0.0f}, 48000, 6.0, "mic");
    ASSERT_EQ(next.preceding.size(), 1U);
    const auto& tail = next.preceding[0];
    ASSERT_EQ(tail.samples.size(), 960U);
    // 4800 samples last 0.1 s, so the tail begins at 5.08, right where the filtered block ended.
    EXPECT_DOUBLE_EQ(*tail.capturedAt, 5.0 + 0.1 - 0.02);

    std::vector<float> delivered = filtered.samples;
    delivered.insert(delivered.end(), tail.samples.begin(), tail.samples.end());
    // 4800 + 960 = 5760 samples. Without the 480 in front, 5280 remain, and the first 4800 must
    // equal the input.
    ASSERT_EQ(delivered.size(), input.size() + 960);
    delivered.erase(delivered.begin(), delivered.begin() + 480);
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(delivered[i], input[i], 1e-6) << i;
}

// Root mean square over the range from up to, but not including, to. The range must not be empty,
// as its length is the divisor.
double rms(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

// The default filter on a noisy tone at 48 kHz, in capture-sized blocks: what it delivers (the
// filtered blocks, then the tail flushed at the switch-off) is the input 0.02 s late, exactly as
// long once the delay is taken off, with the noise between the tone's bursts reduced.
TEST(MicFilter, NoiseReducesANoisyToneWithTheSystemReducer)
{
    constexpr std::size_t rate = 48000;
    std::vector<float> input(rate * 3);
    // A fixed start value makes the noise the same on every run; the unsigned product may wrap,
    // which is well defined.
    std::uint32_t seed = 4242;
    for (std::size_t i = 0; i < input.size(); ++i) {
        seed = seed * 1664525U + 1013904223U;
        // The shift leaves 24 bits, so the quotient lies from 0 to just under 1 and the noise
        // within 0.01 of zero, small beside the tone's 0.4.
        const float noise = (float(seed >> 8) / float(1 << 24) - 0.5f) * 0.02f;
        const bool tone = i >= rate * 2; // the last second
        input[i] = noise + (tone ? 0.4f * float(std::sin(2 * std::numbers::pi * 440 * double(i) / rate)) : 0.0f);
    }
    MicFilter filter;
    filter.setEnabled(true);
    std::vector<float> delivered;
    double at = 100.0;
    // 144000 samples do not divide evenly into 1024: 140 full blocks are followed by one of 640,
    // which must also keep its length.
    for (std::size_t from = 0; from < input.size(); from += 1024) {
        const std::vector<float> block(input.begin() + std::ptrdiff_t(from),
            input.begin() + std::ptrdiff_t(std::min(from + 1024, input.size())));
        const auto filtered = filter.process(block, rate, at, "mic");
        ASSERT_EQ(filtered.samples.size(), block.size());
        ASSERT_NEAR(*filtered.capturedAt, at - 0.02, 1e-9);
        delivered.insert(delivered.end(), filtered.samples.begin(), filtered.samples.end());
        at += double(block.size()) / rate;
    }
    filter.setEnabled(false);
    // One silent sample is enough to fetch the tail, as an empty block would leave it waiting.
    const auto next = filter.process({0.0f}, rate, at, "mic");
    ASSERT_EQ(next.preceding.size(), 1U);
    const auto& tail = next.preceding[0];
    ASSERT_EQ(tail.samples.size(), 960U);
    EXPECT_NEAR(*tail.capturedAt, at - 0.02, 1e-9);
    EXPECT_EQ(filter.problem(), "");
    delivered.insert(delivered.end(), tail.samples.begin(), tail.samples.end());
    // 960 samples are the 0.02 s delay; without them the output lines up with the input again.
    delivered.erase(delivered.begin(), delivered.begin() + 960);
    ASSERT_EQ(delivered.size(), input.size());

    // From 1.5 s to 1.9 s there is only noise, which must fall below half. From 2.1 s to 2.9 s the
    // tone plays and must keep over 70 percent of its level. Both ranges stay 0.1 s clear of the
    // tone's start at 2 s.
    EXPECT_LT(rms(delivered, rate * 3 / 2, rate * 19 / 10), rms(input, rate * 3 / 2, rate * 19 / 10) * 0.5);
    EXPECT_GT(rms(delivered, rate * 21 / 10, rate * 29 / 10), rms(input, rate * 21 / 10, rate * 29 / 10) * 0.7);
}

} // namespace
} // namespace ostrel
